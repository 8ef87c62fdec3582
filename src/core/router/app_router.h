#pragma once

#include "core/router/redirects.h"

#include <QList>
#include <QObject>
#include <QString>

// One page of the router's stack: a matched route, or the error page of a location that could
// not be shown.
struct RouterPage {
    RouteMatch match;
    QString error;

    bool operator==(const RouterPage&) const = default;
    bool isError() const { return !error.isEmpty(); }
    RouteNavigator navigator() const {
        return isError() ? RouteNavigator::Root : routeDef(match.id).navigator;
    }
};

// The path-based router: a stack of pages driven by locations. go() replaces the stack with
// the pages of a location, push() stacks the location's page on top, pop() removes the top.
// Every location passes through the redirects, closed over the user's state the router was
// built with. Pure state; the navigator widgets show it.
class AppRouter final : public QObject {
    Q_OBJECT

public:
    explicit AppRouter(bool signedIn, const QString& initialLocation = Redirects::initialLocation(),
                       QObject* parent = nullptr);

    bool signedIn() const { return _signedIn; }
    const QList<RouterPage>& pages() const { return _pages; }
    const RouterPage& top() const { return _pages.constLast(); }
    // The location of the top page: path with query.
    QString location() const { return top().match.location; }

    void go(const QString& location);
    void push(const QString& location);
    bool canPop() const { return _pages.size() > 1; }
    void pop();

    // Runs the redirect again for the current location (the refresh signal).
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QList<RouterPage> pagesFor(const QString& location) const;

    bool _signedIn;
    QList<RouterPage> _pages;
};
