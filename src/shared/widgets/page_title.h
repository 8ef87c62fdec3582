#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class Registry;

// Keeps the title bar naming the page the user sees. A bound page sets its title when it shows,
// again each time it comes back into view (a page laid over it closed, its tab was chosen again)
// and again when the language changes while it is shown. Screens that name the bar after their
// first frame bind from that step and call refresh() once. The text is read from
// `title` each time, so it is always in the current language; an empty text leaves the bar as
// it is. A page that is not on screen never sets the bar, so an answer that arrives after the
// user left a page cannot put its title back. When a bound page holds a bound page that is on
// screen (a tab in a screen), the inner one names what the user sees.
class PageTitle final : public QObject {
    Q_OBJECT

public:
    static PageTitle* bind(Registry& registry, QWidget* page, std::function<QString()> title);
    // The binding of a page, or nullptr.
    static PageTitle* of(const QWidget* page);

    // Sets the bar now, when the page is on screen; for a title that follows the page's state.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageTitle(Registry& registry, QWidget* page, std::function<QString()> title);
    bool tryApply();

    Registry& _registry;
    QPointer<QWidget> _page;
    std::function<QString()> _title;
};
