#include "core/router/router_refresh_stream.h"

RouterRefreshStream::RouterRefreshStream(HolderBase* source, QObject* parent)
    : QObject(parent)
    , m_subscription(connect(source, &HolderBase::changed, this, &RouterRefreshStream::notify)) {
}

RouterRefreshStream::~RouterRefreshStream() {
    dispose();
}

void RouterRefreshStream::dispose() {
    disconnect(m_subscription);
    disconnect(this, &RouterRefreshStream::notify, nullptr, nullptr);
}
