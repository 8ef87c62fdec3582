#pragma once

#include <QPointer>
#include <QWidget>

class AppDatabase;

// While the store reads a large file through to make sure it is whole (see
// AppDatabase::integrityCheckStarted), covers `window` with "Checking your data…" and a busy
// indicator instead of leaving it empty.
void showStoreCheckProgress(AppDatabase* store, QPointer<QWidget> window);
