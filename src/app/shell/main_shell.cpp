#include "app/shell/main_shell.h"

#include "app/shell/desktop_layout.h"
#include "app/shell/floating_bottom_nav.h"
#include "app/shell/mobile_layout.h"
#include "app/shell/shell_environment.h"
#include "app/shell/sync_status_bar.h"
#include "core/router/app_router.h"

#include <QResizeEvent>
#include <QVBoxLayout>

MainShell::MainShell(QWidget* child, AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_router(router)
    , m_env(env)
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mainShell"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The content is kept while the layouts change; it is hidden until one takes it.
    m_child->setParent(this);
    m_child->hide();
    connect(m_router, &AppRouter::changed, this, &MainShell::refresh);
    connect(m_env.userChanged(), &HolderBase::changed, this, &MainShell::refresh);
    connect(m_env.paletteChanged(), &HolderBase::changed, this, &MainShell::refresh);
    // Made for a place of known size, the shell builds the layout for that width at once rather
    // than one for a default width that the first resize replaces.
    if (parent)
        resize(parent->size());
    refresh();
}

MainShell::~MainShell() = default;

QWidget* MainShell::placeBottomNav(QWidget* current, int navIndex, const QColor& accentColor,
                                   const QColor& activeColor, const QColor& textColor, QWidget* over) {
    auto* nav = qobject_cast<FloatingBottomNav*>(current);
    if (nav) {
        nav->setState(navIndex, accentColor, activeColor, textColor);
    } else {
        nav = new FloatingBottomNav(navIndex, accentColor, activeColor, textColor, m_env, over);
        nav->show();
    }
    nav->place();
    nav->raise();
    return nav;
}

MainShell::Mode MainShell::modeFor(bool banned) const {
    if (banned)
        return Mode::Banned;
    return width() >= wideFrom ? Mode::Desktop : Mode::Mobile;
}

void MainShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (modeFor(m_mode == Mode::Banned) != m_mode)
        refresh();
}

void MainShell::refresh() {
    const NavigationRules::ShellColors colors =
        NavigationRules::shellColors([this](const QString& name) { return m_env.token(name); },
                                     m_env.secondaryContainer(), m_env.primaryContainer());
    if (!m_built || colors.accent != m_colors.accent || colors.text != m_colors.text)
        replaceTitleBar(colors);

    const ShellUser user = m_env.user();
    const Mode mode = modeFor(user.isBanned);
    const int navIndex =
        m_router ? NavigationRules::navIndex(m_router->location()) : NavigationRules::WorkspacesIndex;
    if (!m_built || mode != m_mode || mode == Mode::Banned) {
        replaceBody(mode, colors, navIndex);
    } else if (auto* desktop = qobject_cast<DesktopLayout*>(m_body)) {
        desktop->setState(colors.accent, colors.text, navIndex);
    } else if (auto* mobile = qobject_cast<MobileLayout*>(m_body)) {
        mobile->setState(navIndex, colors.accent, colors.active, colors.text);
    }
    m_colors = colors;
    m_mode = mode;
    m_built = true;
}

void MainShell::replaceTitleBar(const NavigationRules::ShellColors& colors) {
    // Every desktop system gets the desktop title bar; the application only runs on desktops.
    QWidget* bar = m_env.createTitleBar(true, colors.accent, colors.text);
    bar->setParent(this);
    if (m_titleBar) {
        m_column->replaceWidget(m_titleBar, bar);
        m_titleBar->deleteLater();
    } else {
        m_column->insertWidget(0, bar);
        // Failures of the sync are said where the user works, under the title bar.
        if (SyncService* sync = m_env.sync()) {
            m_syncStatus = new SyncStatusBar(sync, this);
            m_column->insertWidget(1, m_syncStatus);
        }
    }
    m_titleBar = bar;
}

QWidget* MainShell::takeChildBack() {
    if (auto* desktop = qobject_cast<DesktopLayout*>(m_body))
        desktop->takeChild();
    else if (auto* mobile = qobject_cast<MobileLayout*>(m_body))
        mobile->takeChild();
    m_child->setParent(this);
    m_child->hide();
    return m_child;
}

void MainShell::replaceBody(Mode mode, const NavigationRules::ShellColors& colors, int navIndex) {
    takeChildBack();
    QWidget* body = nullptr;
    switch (mode) {
    case Mode::Banned: {
        // Neither the routed content nor the navigation is shown while the user is banned.
        const ShellUser user = m_env.user();
        body = m_env.createBanScreen(user.banReason, user.banUntil);
        break;
    }
    case Mode::Desktop:
        body = new DesktopLayout(m_child, colors.accent, colors.text, navIndex, m_router, m_env);
        m_child->show();
        break;
    case Mode::Mobile:
        body =
            new MobileLayout(m_child, navIndex, colors.accent, colors.active, colors.text, m_router, m_env);
        m_child->show();
        break;
    }
    body->setParent(this);
    if (m_body) {
        m_column->replaceWidget(m_body, body);
        delete m_body;
    } else {
        m_column->addWidget(body, 1);
    }
    m_body = body;
    m_body->show();
}
