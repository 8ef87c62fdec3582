#pragma once

class QString;
class QWidget;
class RootNavigator;

// Steps on the root navigator that views share.
namespace NavigatorSteps {
// The navigator a view lives under, else the one mounted now (a view opened outside the
// navigator, such as a dialog); nullptr when there is none.
RootNavigator* nearest(const QWidget* widget);
// Pushes page as a plain page on the navigator nearest to from; without one the page is deleted,
// as nothing would ever show it.
void pushPage(const QWidget* from, QWidget* page);
// Back from a page: pops when there is something to pop, else goes to fallback (a page opened
// straight from a link has nothing below it).
void popOr(RootNavigator* navigator, const QString& fallback);
} // namespace NavigatorSteps
