/*
 * Holds the routed content in a column and floats the bottom navigation over it as a child outside
 * that column. Route changes and new state both end in refresh(), which decides from the router's
 * current location whether the bar exists.
 */
#include "app/shell/mobile_layout.h"

#include "app/shell/floating_bottom_nav.h"
#include "core/router/app_router.h"
#include "core/router/navigation_rules.h"

#include <QVBoxLayout>

MobileLayout::MobileLayout(QWidget* child, int navIndex, const QColor& accentColor, const QColor& activeColor,
                           const QColor& textColor, AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _navIndex(navIndex)
    , _accent(accentColor)
    , _active(activeColor)
    , _text(textColor)
    , _router(router)
    , _env(env) {
    setObjectName(QStringLiteral("mobileLayout"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_child);
    connect(_router, &AppRouter::changed, this, &MobileLayout::refresh);
    refresh();
}

void MobileLayout::setState(int navIndex, const QColor& accentColor, const QColor& activeColor,
                            const QColor& textColor) {
    _navIndex = navIndex;
    _accent = accentColor;
    _active = activeColor;
    _text = textColor;
    refresh();
}

// Has to run before this layout is deleted, or the content is deleted with it as a child.
// Afterwards the caller must give it a new parent.
QWidget* MobileLayout::takeChild() {
    _child->setParent(nullptr);
    return _child;
}

void MobileLayout::refresh() {
    // A router already destroyed counts as no bar. The reserved height includes one margin below
    // the pill and one above it.
    const bool shown = _router && NavigationRules::showsBottomNav(_router->location());
    // The page ends above the floating bar, so the bar never covers what the page shows.
    layout()->setContentsMargins(0, 0, 0,
                                 shown ? FloatingBottomNav::height + 2 * FloatingBottomNav::bottomMargin : 0);
    if (!shown) {
        delete _nav;
        return;
    }
    // The QPointer is null before the first bar and again after a deletion, so both cases build a
    // new one.
    if (_nav) {
        _nav->setState(_navIndex, _accent, _active, _text);
    } else {
        _nav = new FloatingBottomNav(_navIndex, _accent, _active, _text, _env, this);
        _nav->show();
    }
    _nav->place();
}
