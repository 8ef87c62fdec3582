#pragma once

#include "core/providers/state_holder.h"
#include "core/router/app_router.h"

#include <QPointer>
#include <functional>

// Holds the application's router. A change of the user's state that changes who is signed in
// (signing in, signing out, a ban) builds a new router, which starts again from
// the initial location; any other change (a refreshed token, the ban check finding nothing, a
// changed field) keeps the router, its open pages and their typed text, and only re-runs the
// redirect for the current location. The replaced router is deleted once the event loop runs
// again, after the views have moved on.
class RouterNotifier final : public HolderBase {
    Q_OBJECT

public:
    using SignedIn = std::function<bool()>;
    // What a new router depends on; equal texts keep the router. Without one, only the change
    // between signed in and signed out counts.
    using Identity = std::function<QString()>;

    RouterNotifier(HolderBase* userState, SignedIn signedIn, Identity identity = {},
                   QObject* parent = nullptr);

    AppRouter* state() const { return _router; }

private:
    void rebuild();
    QString identity() const;

    HolderBase* _userState;
    SignedIn _signedIn;
    Identity _identity;
    QString _builtFor;
    QPointer<AppRouter> _router;
};
