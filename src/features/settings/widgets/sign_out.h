#pragma once

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class Registry;

// Signs the user out from a view. One sync cycle runs first so that whatever the server can
// still take reaches it; when changes remain unsent afterwards, the user is asked over `asker`
// whether to discard them. On the way out the root navigator is left with the sign-in page
// alone. Answers whether the user was signed out; a second request while one runs is ignored.
QCoro::Task<bool> signOut(Registry& registry, QPointer<QWidget> asker);

// Whether a sign-out is under way (its sync or its question).
bool signOutRunning();
