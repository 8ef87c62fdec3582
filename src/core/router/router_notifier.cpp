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
    if (_prepared && _preparedFor == _builtFor) {
        // Taken quietly: the views find it as the new state, with whatever they built for it.
        _router = _prepared;
        _prepared = nullptr;
    } else {
        dropPrepared();
        _router = new AppRouter(_signedIn(), Redirects::initialLocation(), this);
    }
    auto* refresh = new RouterRefreshStream(_userState, _router);
    connect(refresh, &RouterRefreshStream::notify, _router, &AppRouter::refresh);
}

void RouterNotifier::prepare(const QString& identity, bool signedIn) {
    dropPrepared();
    _preparedFor = identity;
    _prepared = new AppRouter(signedIn, Redirects::initialLocation(), this);
    Q_EMIT preparedChanged();
}

void RouterNotifier::dropPrepared() {
    if (!_prepared)
        return;
    // Like a replaced router, deleted once the views that built pages for it have let them go.
    _prepared->deleteLater();
    _prepared = nullptr;
    Q_EMIT preparedChanged();
}
