#pragma once

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class Registry;

// Signs the user out from a view. One sync cycle runs first so that whatever the server can
// still take reaches it, waited for a few seconds at most; when changes remain unsent after the
// cycle or the wait, the user is asked over `asker` whether to discard them or stay signed in.
// On the way out the root navigator is left with the sign-in page alone. Answers whether the
// user was signed out; a second request while one runs is ignored.
QCoro::Task<bool> signOut(Registry& registry, QPointer<QWidget> asker);

// Whether a sign-out is under way (its sync or its question).
bool signOutRunning();
