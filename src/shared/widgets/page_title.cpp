/*
 * Lets a page name the title bar: the binding filters its page's events, and a Show or a language
 * change goes through refresh to tryApply, which asks the bindings deeper in the page before using
 * its own text.
 */
#include "shared/widgets/page_title.h"

#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"

#include <QEvent>
#include <QWidget>

PageTitle::PageTitle(Registry& registry, QWidget* page, std::function<QString()> title)
    : QObject(page)
    , _registry(registry)
    , _page(page)
    , _title(std::move(title)) {
    // Both of() and tryApply find bindings by this name, so the three places must agree.
    setObjectName(QStringLiteral("pageTitle"));
    page->installEventFilter(this);
}

PageTitle* PageTitle::bind(Registry& registry, QWidget* page, std::function<QString()> title) {
    return new PageTitle(registry, page, std::move(title));
}

PageTitle* PageTitle::of(const QWidget* page) {
    return page ? page->findChild<PageTitle*>(QStringLiteral("pageTitle"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool PageTitle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _page) {
        // A page's children show before it does, so a page that shows again finds its tab on
        // screen already and lets it name the bar.
        if (event->type() == QEvent::Show || event->type() == QEvent::LanguageChange)
            refresh();
    }
    return QObject::eventFilter(watched, event);
}

void PageTitle::refresh() {
    tryApply();
}

bool PageTitle::tryApply() {
    if (!_page || !_page->isVisible())
        return false;
    const QList<PageTitle*> inner = _page->findChildren<PageTitle*>(QStringLiteral("pageTitle"));
    for (PageTitle* binding : inner) {
        // The search goes through all levels and also finds this binding, a child of the page
        // itself; without the check the call would recurse without end. The first inner binding
        // that sets the bar ends the search.
        if (binding != this && binding->tryApply())
            return true;
    }
    const QString title = _title ? _title() : QString();
    if (title.isEmpty())
        return false;
    _registry.read(titleBarProvider)->set(title);
    return true;
}
