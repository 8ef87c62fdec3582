/*
 * Forwards one signal to another through a stored connection; dispose cuts both sides for good,
 * and the destructor runs it too.
 */
#include "core/router/router_refresh_stream.h"

RouterRefreshStream::RouterRefreshStream(HolderBase* source, QObject* parent)
    : QObject(parent)
    , _subscription(connect(source, &HolderBase::changed, this, &RouterRefreshStream::notify)) {
}

RouterRefreshStream::~RouterRefreshStream() {
    dispose();
}

void RouterRefreshStream::dispose() {
    disconnect(_subscription);
    disconnect(this, &RouterRefreshStream::notify, nullptr, nullptr);
}
