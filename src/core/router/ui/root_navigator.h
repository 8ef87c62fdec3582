#pragma once

#include "core/router/app_router.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcorotask.h>

class PageFocus;
class QStackedLayout;
class QStackedWidget;
class RouterNotifier;

// Shows the router's stack: pages of the root navigator over everything, the shell (with its
// own nested stack) for every other page, and plain pages pushed without a path on top.
// Covered pages stay alive. A page keeps its widget while its place in the stack and its
// location stay the same, across routers too; the shell and its pages are built anew for every
// router.
class RootNavigator final : public QWidget {
    Q_OBJECT

public:
    struct Builders {
        // A routed screen, or the error page of a location that could not be shown.
        std::function<QWidget*(const RouterPage& page)> page;
        // The frame around the shell's pages for one router.
        std::function<QWidget*(AppRouter* router, QWidget* child)> shell;
    };

    RootNavigator(RouterNotifier* routers, Builders builders, QWidget* parent = nullptr);
    ~RootNavigator() override;

    // The navigator a view lives under, or nullptr.
    static RootNavigator* of(const QWidget* widget);

    AppRouter* router() const { return _router; }
    QString location() const;

    // Whether go() asks the pages shown first (see LeaveGuard).
    enum class Leave { Ask, Now };
    // Both close the plain pages on top first: a switch to another place (the rail, the
    // bottom bar) shows that place, not a page that was opened over the old one. go() first asks
    // the pages shown that hold unkept work (leavePagesThen), and goes once they agreed.
    void go(const QString& location, Leave leave = Leave::Ask);
    void push(const QString& location);
    // Stacks the location's page over everything shown, the plain pages on top included, without
    // closing anything: what comes by itself (an alarm ringing, a notice's page) lies over the
    // user's work, which shows again as it was once that page is closed.
    void pushOver(const QString& location);
    bool canPop() const;
    // Closes the top plain page, else pops the router.
    void pop();
    // Shows a page that has no path (a plain page) on top; the navigator owns it. Over the
    // shell's pages it takes the shell's content area, below the title bar; elsewhere it covers
    // everything. It stays while the router's page it was opened over is the router's top page, or
    // lies under pages stacked by pushOver() only: when the router moves elsewhere (whoever moves
    // it), the plain pages above close.
    void pushPage(QWidget* page);
    // What Escape does: closes the innermost open panel of the current page first (a visible
    // widget whose kClosesOnEscapeProperty is true, such as a drawer; the deepest one wins), else
    // the current page's own back button when it has a visible one (a button
    // whose kBackActionProperty is true), else pop when there is something to pop. Answers
    // whether it went anywhere.
    bool goBack();

    // Set to true on a page's back button so Escape does what that button does.
    static constexpr const char* kBackActionProperty = "tolvaneBackAction";
    // Set to true on a panel laid over a page (a drawer, a sheet) so Escape hides it before
    // leaving the page.
    static constexpr const char* kClosesOnEscapeProperty = "tolvaneClosesOnEscape";

    // The page on top, as the user sees it.
    QWidget* currentPage() const;
    // Asks every page shown that holds unkept work (a LeaveGuard) whether it may go, one after
    // the other, each question left open for the user without a loop of its own: true once
    // every one agreed. False as soon as one keeps its work, when a page asked goes meanwhile
    // (the move was asked of a screen that is no more), and at once while a page's question is
    // open already, so a second move never stacks a second question.
    QCoro::Task<bool> mayLeavePages();
    // Runs `leave` once the pages shown agreed to go (mayLeavePages), at once when none holds
    // unkept work; never when one keeps it, or once `context` is gone.
    void leavePagesThen(QObject* context, std::function<void()> leave);
    // Lets every page go without asking: the program ends, keeping their work by other means
    // (see LeaveGuard::leaveUnasked). A move waiting on a question ends without going.
    void leaveUnasked();
    QWidget* shell() const { return _shell; }

Q_SIGNALS:
    void pagesChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Entry {
        RouterPage page;
        QPointer<QWidget> widget;
    };
    struct PlainPage {
        QPointer<QWidget> widget;
        // The router's top page when this page was opened.
        QPointer<QWidget> over;
    };

    void attachRouter();
    void syncPages();
    // The shell, with the stack of its own pages, is made for the first page that needs it.
    QWidget* buildPage(const RouterPage& page);
    void dropShell();
    void closePlainPages();
    QWidget* routerTop() const;
    // Whether the plain pages are still open but lie under pages stacked over them by pushOver().
    bool plainPagesCovered() const;
    // Whether the plain pages may stay in the router's stack `entries`: the page they were opened
    // over is in it, with nothing above it but pages stacked over them by pushOver().
    bool plainPagesStayIn(const QList<Entry>& entries) const;

    RouterNotifier* _routers;
    Builders _builders;
    QPointer<AppRouter> _router;
    QStackedLayout* _stack;
    QPointer<QWidget> _shell;
    QPointer<QStackedWidget> _shellStack;
    QList<Entry> _entries;
    QList<PlainPage> _plainPages;
    // The router's pages stacked by pushOver(), while they are in its stack.
    QList<QPointer<QWidget>> _overPages;
    bool _pushingOver = false;
    std::unique_ptr<PageFocus> _focus;
};

// The global key of the root navigator: created on first use, never replaced. It finds the
// navigator that is currently mounted, if any.
class NavigatorKey final {
public:
    RootNavigator* currentNavigator() const { return _current; }

private:
    friend class RootNavigator;
    QPointer<RootNavigator> _current;
};

NavigatorKey& navigatorKey();
