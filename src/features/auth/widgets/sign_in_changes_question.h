#pragma once

#include "core/session/auth_provider.h"

#include <QWidget>
#include <qcorotask.h>

// Asks over `asker`'s window what a sign-in is to do with unsent changes that may belong to
// another account: discard them or stop (and, when nobody knows whose they are, keep them in the
// account signing in). Closing the question stops the sign-in.
QCoro::Task<AuthNotifier::HandOver> askAboutForeignChanges(QWidget* asker,
                                                           AuthNotifier::ForeignChanges whose);
