/*
 * Small helpers that look up the navigator for a view, push a page onto it or step back from one.
 */
#include "core/router/ui/navigator_steps.h"

#include "core/router/ui/root_navigator.h"

namespace NavigatorSteps {

RootNavigator* nearest(const QWidget* widget) {
    if (RootNavigator* navigator = RootNavigator::of(widget))
        return navigator;
    return navigatorKey().currentNavigator();
}

void pushPage(const QWidget* from, QWidget* page) {
    if (RootNavigator* navigator = nearest(from))
        navigator->pushPage(page);
    else
        delete page;
}

// Unlike pushPage, this needs a navigator that is not null, so a result of nearest must be checked
// first.
void popOr(RootNavigator* navigator, const QString& fallback) {
    if (navigator->canPop())
        navigator->pop();
    else
        navigator->go(fallback);
}

} // namespace NavigatorSteps
