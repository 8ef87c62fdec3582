#pragma once

#include <QPointer>
#include <QWidget>

class AppDatabase;
class Registry;

// While the store reads a large file through to make sure it is whole (see
// AppDatabase::integrityCheckStarted), covers `window` with "Checking your data…" and how far
// the check is, beneath the title bar: the window can still be moved, minimised and closed.
// Closing it ends the check (see AppDatabase::abandonOpening).
void showStoreCheckProgress(AppDatabase* store, QPointer<QWidget> window, Registry& registry);
