#pragma once

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class AppDatabase;

// Opens the store and, when its file cannot be used as it is (damaged, not a database, written
// by a newer version), says so over `window` with the file's path, instead of leaving every
// screen empty and every sign-in waiting. The file itself is never touched.
QCoro::Task<> showStoreProblemIfAny(AppDatabase* store, QPointer<QWidget> window);
