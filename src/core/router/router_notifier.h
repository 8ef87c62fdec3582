#pragma once

#include "core/providers/state_holder.h"
#include "core/router/app_router.h"

#include <QPointer>
#include <functional>

// Holds the application's router and builds a new one on every change of the user's state, so
// each sign-in, sign-out or failed attempt starts again from the initial location. The replaced
// router is deleted once the event loop runs again, after the views have moved on.
class RouterNotifier final : public HolderBase {
    Q_OBJECT

public:
    using SignedIn = std::function<bool()>;

    RouterNotifier(HolderBase* userState, SignedIn signedIn, QObject* parent = nullptr);

    AppRouter* state() const { return m_router; }

private:
    void rebuild();

    HolderBase* m_userState;
    SignedIn m_signedIn;
    QPointer<AppRouter> m_router;
};
