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
    , _child(child)
    , _router(router)
    , _env(env)
    , _column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mainShell"));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // The content is kept while the layouts change; it is hidden until one takes it.
    _child->setParent(this);
    _child->hide();
    connect(_router, &AppRouter::changed, this, &MainShell::refresh);
    connect(_env.userChanged(), &HolderBase::changed, this, &MainShell::refresh);
    connect(_env.paletteChanged(), &HolderBase::changed, this, &MainShell::refresh);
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
        nav = new FloatingBottomNav(navIndex, accentColor, activeColor, textColor, _env, over);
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
    if (modeFor(_mode == Mode::Banned) != _mode)
        refresh();
}

void MainShell::refresh() {
    const NavigationRules::ShellColors colors =
        NavigationRules::shellColors([this](const QString& name) { return _env.token(name); },
                                     _env.secondaryContainer(), _env.primaryContainer());
    if (!_built || colors.accent != _colors.accent || colors.text != _colors.text)
        replaceTitleBar(colors);

    const ShellUser user = _env.user();
    const Mode mode = modeFor(user.isBanned);
    const int navIndex =
        _router ? NavigationRules::navIndex(_router->location()) : NavigationRules::WorkspacesIndex;
    if (!_built || mode != _mode || mode == Mode::Banned) {
        replaceBody(mode, colors, navIndex);
    } else if (auto* desktop = qobject_cast<DesktopLayout*>(_body)) {
        desktop->setState(colors.accent, colors.text, navIndex);
    } else if (auto* mobile = qobject_cast<MobileLayout*>(_body)) {
        mobile->setState(navIndex, colors.accent, colors.active, colors.text);
    }
    _colors = colors;
    _mode = mode;
    _built = true;
}

void MainShell::replaceTitleBar(const NavigationRules::ShellColors& colors) {
    // Every desktop system gets the desktop title bar; the application only runs on desktops.
    QWidget* bar = _env.createTitleBar(true, colors.accent, colors.text);
    bar->setParent(this);
    if (_titleBar) {
        // The layout hands back the old bar's item, which is ours to free.
        delete _column->replaceWidget(_titleBar, bar);
        _titleBar->deleteLater();
    } else {
        _column->insertWidget(0, bar);
        // Failures of the sync are said where the user works, under the title bar.
        if (SyncService* sync = _env.sync()) {
            _syncStatus = new SyncStatusBar(sync, this);
            _column->insertWidget(1, _syncStatus);
        }
    }
    _titleBar = bar;
}

QWidget* MainShell::takeChildBack() {
    if (auto* desktop = qobject_cast<DesktopLayout*>(_body))
        desktop->takeChild();
    else if (auto* mobile = qobject_cast<MobileLayout*>(_body))
        mobile->takeChild();
    _child->setParent(this);
    _child->hide();
    return _child;
}

void MainShell::replaceBody(Mode mode, const NavigationRules::ShellColors& colors, int navIndex) {
    takeChildBack();
    QWidget* body = nullptr;
    switch (mode) {
    case Mode::Banned: {
        // Neither the routed content nor the navigation is shown while the user is banned.
        const ShellUser user = _env.user();
        body = _env.createBanScreen(user.banReason, user.banUntil);
        break;
    }
    case Mode::Desktop:
        body = new DesktopLayout(_child, colors.accent, colors.text, navIndex, _router, _env);
        _child->show();
        break;
    case Mode::Mobile:
        body = new MobileLayout(_child, navIndex, colors.accent, colors.active, colors.text, _router, _env);
        _child->show();
        break;
    }
    body->setParent(this);
    if (_body) {
        delete _column->replaceWidget(_body, body);
        delete _body;
    } else {
        _column->addWidget(body, 1);
    }
    _body = body;
    _body->show();
}
