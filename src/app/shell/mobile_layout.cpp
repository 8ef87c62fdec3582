#include "app/shell/mobile_layout.h"

#include "app/shell/floating_bottom_nav.h"
#include "core/router/app_router.h"
#include "core/router/navigation_rules.h"

#include <QVBoxLayout>

MobileLayout::MobileLayout(QWidget* child, int navIndex, const QColor& accentColor, const QColor& activeColor,
                           const QColor& textColor, AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_navIndex(navIndex)
    , m_accent(accentColor)
    , m_active(activeColor)
    , m_text(textColor)
    , m_router(router)
    , m_env(env) {
    setObjectName(QStringLiteral("mobileLayout"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_child);
    connect(m_router, &AppRouter::changed, this, &MobileLayout::refresh);
    refresh();
}

void MobileLayout::setState(int navIndex, const QColor& accentColor, const QColor& activeColor,
                            const QColor& textColor) {
    m_navIndex = navIndex;
    m_accent = accentColor;
    m_active = activeColor;
    m_text = textColor;
    refresh();
}

QWidget* MobileLayout::takeChild() {
    m_child->setParent(nullptr);
    return m_child;
}

void MobileLayout::refresh() {
    const bool shown = m_router && NavigationRules::showsBottomNav(m_router->location());
    // The page ends above the floating bar, so the bar never covers what the page shows.
    layout()->setContentsMargins(0, 0, 0,
                                 shown ? FloatingBottomNav::height + 2 * FloatingBottomNav::bottomMargin : 0);
    if (!shown) {
        delete m_nav;
        return;
    }
    if (m_nav) {
        m_nav->setState(m_navIndex, m_accent, m_active, m_text);
    } else {
        m_nav = new FloatingBottomNav(m_navIndex, m_accent, m_active, m_text, m_env, this);
        m_nav->show();
    }
    m_nav->place();
}
