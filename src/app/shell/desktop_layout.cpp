#include "app/shell/desktop_layout.h"

#include "app/shell/shell_environment.h"
#include "app/shell/shell_panel.h"
#include "app/shell/workspace_rail.h"
#include "core/router/app_router.h"
#include "core/router/navigation_rules.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/rail_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using NavigationRules::RailButton;
using RailGlyphs::Glyph;

namespace {
constexpr QRgb brand = 0xFF5B4EE8;
constexpr QRgb glyphActive = 0xFF9B91F5;
constexpr QRgb glyphInactive = 0xFF555E7A;
constexpr QRgb mainRailDefault = 0xFF0F1117;
constexpr QRgb contentDefault = 0xFF1C1C1E;
constexpr QRgb danger = 0xFFD32F2F;
constexpr const char* kNameKey = "tolvaneNameKey";

class Logo final : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("railLogo"));
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(brand));
        p.drawRoundedRect(rect(), 9, 9);
        QFont f = font();
        f.setPixelSize(18);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("T"));
    }
};

// One main-rail button: an active button's glyph is larger and lighter.
class RailButtonWidget final : public QWidget {
public:
    RailButtonWidget(Glyph glyph, const QString& name, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_onTap(std::move(onTap)) {
        setObjectName(name);
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        KeyActivation::install(this, [this] { m_onTap(); });
    }

    bool isActive() const { return m_active; }
    void setActive(bool active) {
        m_active = active;
        setProperty("active", active);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const qreal size = m_active ? 26 : 22;
        const QRectF box((width() - size) / 2, (height() - size) / 2, size, size);
        RailGlyphs::draw(p, m_glyph, box, QColor::fromRgba(m_active ? glyphActive : glyphInactive));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    Glyph m_glyph;
    std::function<void()> m_onTap;
    bool m_active = false;
};

class Avatar final : public QWidget {
public:
    Avatar(std::function<void(QWidget*)> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("railAvatar"));
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        KeyActivation::install(this, [this] { m_onTap(this); });
    }

    QString letter() const { return m_letter; }
    void setLetter(const QString& letter) {
        m_letter = letter;
        setProperty("letter", letter);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(brand));
        p.drawEllipse(rect());
        QFont f = font();
        f.setPixelSize(16);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap(this);
    }

private:
    std::function<void(QWidget*)> m_onTap;
    QString m_letter;
};

} // namespace

DesktopLayout::DesktopLayout(QWidget* child, const QColor& accentColor, const QColor& textColor, int navIndex,
                             AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_accent(accentColor)
    , m_text(textColor)
    , m_navIndex(navIndex)
    , m_router(router)
    , m_env(env) {
    setObjectName(QStringLiteral("desktopLayout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_mainRail = new ShellPanel(this);
    m_mainRail->setObjectName(QStringLiteral("mainRail"));
    m_mainRail->setFixedWidth(railWidth);
    auto* rail = new QVBoxLayout(m_mainRail);
    rail->setContentsMargins(0, 12, 0, 12);
    rail->setSpacing(6);
    rail->addWidget(new Logo(m_mainRail), 0, Qt::AlignHCenter);
    rail->addSpacing(12);
    const auto addButton = [&](Glyph glyph, const char* name, const char* textKey,
                               std::function<void()> onTap) {
        auto* button = new RailButtonWidget(glyph, QString::fromLatin1(name), std::move(onTap), m_mainRail);
        button->setProperty(kNameKey, QString::fromLatin1(textKey));
        m_railButtons.append(button);
        return button;
    };
    const auto leaveWorkspaceFor = [this](const QString& location) {
        return [this, location] {
            m_env.selectedWorkspaceId()->set(std::nullopt);
            goTo(location);
        };
    };
    rail->addWidget(addButton(Glyph::Dashboard, "railWorkspaces", "workspaces",
                              leaveWorkspaceFor(RoutePaths::workspaces)),
                    0, Qt::AlignHCenter);
    rail->addWidget(
        addButton(Glyph::Chart, "railAnalytics", "analytics", leaveWorkspaceFor(RoutePaths::analytics)), 0,
        Qt::AlignHCenter);
    rail->addWidget(
        addButton(Glyph::People, "railCommunity", "communityLabel", leaveWorkspaceFor(RoutePaths::community)),
        0, Qt::AlignHCenter);
    rail->addStretch(1);
    rail->addWidget(
        addButton(Glyph::Gear, "railSettings", "settings", [this] { goTo(RoutePaths::settings); }), 0,
        Qt::AlignHCenter);
    rail->addSpacing(6);
    m_avatar = new Avatar([this](QWidget* anchor) { openAvatarMenu(anchor); }, m_mainRail);
    rail->addWidget(m_avatar, 0, Qt::AlignHCenter);
    row->addWidget(m_mainRail);

    m_workspaceRail = new WorkspaceRail(m_router, m_env, this);
    row->addWidget(m_workspaceRail);

    m_content = new ShellPanel(this);
    m_content->setObjectName(QStringLiteral("shellContent"));
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_child);
    row->addWidget(m_content, 1);

    connect(m_router, &AppRouter::changed, this, &DesktopLayout::refresh);
    connect(m_env.userChanged(), &HolderBase::changed, this, &DesktopLayout::refresh);
    connect(m_env.paletteChanged(), &HolderBase::changed, this, &DesktopLayout::refresh);
    connect(m_env.textsChanged(), &HolderBase::changed, this, &DesktopLayout::nameControls);
    refresh();
    nameControls();
}

void DesktopLayout::nameControls() {
    // The rail shows only icons: its names (for screen readers) and tooltips come from the texts.
    for (QWidget* button : std::as_const(m_railButtons)) {
        const QString name = m_env.text(button->property(kNameKey).toString());
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    const QString account = m_env.text(QStringLiteral("tooltipAccount"));
    m_avatar->setAccessibleName(account);
    m_avatar->setToolTip(account);
}

void DesktopLayout::goTo(const QString& location) {
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->go(location);
    else
        m_router->go(location);
}

void DesktopLayout::setState(const QColor& accentColor, const QColor& textColor, int navIndex) {
    m_accent = accentColor;
    m_text = textColor;
    m_navIndex = navIndex;
    refresh();
}

QWidget* DesktopLayout::takeChild() {
    m_child->setParent(nullptr);
    return m_child;
}

void DesktopLayout::refresh() {
    m_mainRail->setColor(
        m_env.token(QStringLiteral("color-primary-700")).value_or(QColor::fromRgba(mainRailDefault)));
    QColor workspaceRail = m_env.token(QStringLiteral("color-primary-600")).value_or(m_accent);
    workspaceRail.setAlphaF(0.30f);
    m_workspaceRail->setColor(workspaceRail);
    QColor content = m_env.token(QStringLiteral("color-surface")).value_or(QColor::fromRgba(contentDefault));
    content.setAlphaF(0.03f);
    m_content->setColor(content);

    const QString location = m_router->location();
    const RailButton order[] = {RailButton::Workspaces, RailButton::Analytics, RailButton::Community,
                                RailButton::Settings};
    for (int i = 0; i < 4; ++i) {
        static_cast<RailButtonWidget*>(m_railButtons.at(i))
            ->setActive(NavigationRules::railButtonActive(order[i], location, m_navIndex));
    }
    static_cast<Avatar*>(m_avatar)->setLetter(NavigationRules::avatarLetter(m_env.user().username));
}

void DesktopLayout::openAvatarMenu(QWidget* anchor) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("avatarMenu"));

    QAction* profile = menu->addAction(RailGlyphs::icon(Glyph::Person, palette().color(QPalette::WindowText)),
                                       m_env.user().username.value_or(QStringLiteral("User")));
    profile->setData(QStringLiteral("profile"));
    profile->setEnabled(false);
    menu->addSeparator();

    // The sign-out entry is red, text included, which a plain menu entry cannot show.
    auto* logout = new QWidgetAction(menu);
    logout->setData(QStringLiteral("logout"));
    // The red is deepened or lightened as far as the menu's colour needs for the text to read.
    const QColor red =
        readableOn(m_env.token(QStringLiteral("color-surface")).value_or(palette().color(QPalette::Base)),
                   QColor::fromRgba(danger));
    auto* button =
        new QPushButton(RailGlyphs::icon(Glyph::SignOut, red), m_env.text(QStringLiteral("logout")));
    button->setObjectName(QStringLiteral("avatarMenuLogout"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; padding: 6px 12px; border: none; }"
                       "QPushButton:hover { background: rgba(211, 47, 47, 0.12); }")
            .arg(red.name()));
    logout->setDefaultWidget(button);
    menu->addAction(logout);
    connect(button, &QPushButton::clicked, logout, &QAction::trigger);
    connect(logout, &QAction::triggered, this, [this, menu] {
        menu->close();
        m_env.logout(this);
    });
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width() + 4, 0)));
}
