/*
 * Keeps the router in step with who is signed in: a change of the user's state compares the
 * current identity with the one the router was built for, and a difference replaces the router
 * before listeners are told, so state() already gives them the new one.
 */
#include "core/router/router_notifier.h"

#include "core/router/router_refresh_stream.h"

RouterNotifier::RouterNotifier(HolderBase* userState, SignedIn signedIn, Identity identity, QObject* parent)
    : HolderBase(parent)
    , _userState(userState)
    , _signedIn(std::move(signedIn))
    , _identity(std::move(identity)) {
    connect(_userState, &HolderBase::changed, this, [this] {
        if (this->identity() == _builtFor)
            return;
        rebuild();
        Q_EMIT changed();
    });
    rebuild();
}

QString RouterNotifier::identity() const {
    if (_identity)
        return _identity();
    return _signedIn() ? QStringLiteral("signed in") : QStringLiteral("signed out");
}

void RouterNotifier::rebuild() {
    if (_router)
        _router->deleteLater();
    _builtFor = identity();
    _router = new AppRouter(_signedIn(), Redirects::initialLocation(), this);
    // As the router's child, the stream is deleted with it, which ends its subscription to the
    // user's state.
    auto* refresh = new RouterRefreshStream(_userState, _router);
    connect(refresh, &RouterRefreshStream::notify, _router, &AppRouter::refresh);
}
