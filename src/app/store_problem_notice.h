#pragma once

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class AppDatabase;
class Registry;
class StoreUnusableError;

// Opens the store and, when its file cannot be used as it is (damaged, not a database, written
// by a newer version), says so over `window` with the file's path, instead of leaving every
// screen empty and every sign-in waiting; beneath the message, the window then says why it
// shows nothing and what the user can do. The file itself is never touched.
QCoro::Task<> showStoreProblemIfAny(AppDatabase* store, QPointer<QWidget> window, Registry& registry);

// Says the same over `window` whenever the store refuses its file: at an opening, or when the
// open store meets a damaged file later or finds its file deleted or replaced under it. From
// then on nothing more is written; met in use, the window says so and lets the user go back to
// what it shows, changes not saved included.
void showStoreProblemsInUse(AppDatabase* store, QPointer<QWidget> window, Registry& registry);

void showStoreProblem(const StoreUnusableError& problem, QWidget* window);
