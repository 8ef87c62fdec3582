#include "core/router/router_notifier.h"

#include "core/router/router_refresh_stream.h"

RouterNotifier::RouterNotifier(HolderBase* userState, SignedIn signedIn, Identity identity, QObject* parent)
    : HolderBase(parent)
    , m_userState(userState)
    , m_signedIn(std::move(signedIn))
    , m_identity(std::move(identity)) {
    connect(m_userState, &HolderBase::changed, this, [this] {
        if (this->identity() == m_builtFor)
            return;
        rebuild();
        Q_EMIT changed();
    });
    rebuild();
}

QString RouterNotifier::identity() const {
    if (m_identity)
        return m_identity();
    return m_signedIn() ? QStringLiteral("signed in") : QStringLiteral("signed out");
}

void RouterNotifier::rebuild() {
    if (m_router)
        m_router->deleteLater();
    m_builtFor = identity();
    m_router = new AppRouter(m_signedIn(), Redirects::initialLocation(), this);
    auto* refresh = new RouterRefreshStream(m_userState, m_router);
    connect(refresh, &RouterRefreshStream::notify, m_router, &AppRouter::refresh);
}
