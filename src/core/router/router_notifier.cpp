#include "core/router/router_notifier.h"

#include "core/router/router_refresh_stream.h"

RouterNotifier::RouterNotifier(HolderBase* userState, SignedIn signedIn, QObject* parent)
    : HolderBase(parent)
    , m_userState(userState)
    , m_signedIn(std::move(signedIn)) {
    connect(m_userState, &HolderBase::changed, this, [this] {
        rebuild();
        Q_EMIT changed();
    });
    rebuild();
}

void RouterNotifier::rebuild() {
    if (m_router)
        m_router->deleteLater();
    m_router = new AppRouter(m_signedIn(), Redirects::initialLocation(), this);
    auto* refresh = new RouterRefreshStream(m_userState, m_router);
    connect(refresh, &RouterRefreshStream::notify, m_router, &AppRouter::refresh);
}
