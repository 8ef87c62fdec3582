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
#include <QKeyEvent>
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
constexpr QRgb danger = 0xFFD32F2F;
constexpr const char* kNameKey = "tolvaneNameKey";

// Keeps the keys on the one entry of a menu that can be chosen: the keys that move within a menu
// have nowhere else to go, and left to the menu they took the focus off the entry.
class LoneMenuEntryKeys final : public QObject {
public:
    explicit LoneMenuEntryKeys(QWidget* entry)
        : QObject(entry) {
        entry->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// A brand-coloured mark with a white letter in its middle: the logo and the account avatar.
enum class MarkShape { RoundedSquare, Circle };
void paintLetterMark(QWidget* widget, MarkShape shape, const QString& letter, int pixelSize,
                     QFont::Weight weight) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(brand));
    if (shape == MarkShape::Circle)
        p.drawEllipse(widget->rect());
    else
        p.drawRoundedRect(widget->rect(), 9, 9);
    QFont f = widget->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    p.setFont(f);
    p.setPen(readableOn(QColor::fromRgba(brand), Qt::white));
    p.drawText(widget->rect(), Qt::AlignCenter, letter);
}

class Logo final : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("railLogo"));
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintLetterMark(this, MarkShape::RoundedSquare, QStringLiteral("T"), 18, QFont::Bold);
    }
};

// A drawn control of the rail: a press released inside it acts, and so do Enter and Space.
class RailControl : public QWidget {
protected:
    RailControl(const QString& name, int size, QWidget* parent)
        : QWidget(parent) {
        setObjectName(name);
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        KeyActivation::install(this, [this] { tapped(); });
    }

    virtual void tapped() = 0;

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            tapped();
    }
};

// One main-rail button: an active button's glyph is larger and lighter.
class RailButtonWidget final : public RailControl {
public:
    RailButtonWidget(Glyph glyph, const QString& name, std::function<void()> onTap, QWidget* parent)
        : RailControl(name, 48, parent)
        , _glyph(glyph)
        , _onTap(std::move(onTap)) {}

    bool isActive() const { return _active; }
    void setActive(bool active) {
        _active = active;
        setProperty("active", active);
        update();
    }
    // The rail's colour under the glyph: the glyph keeps its own colour where that reads (3:1),
    // else moves as far towards black or white as it must.
    void setGround(const QColor& ground) {
        _ground = ground;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const qreal size = _active ? 26 : 22;
        const QRectF box((width() - size) / 2, (height() - size) / 2, size, size);
        RailGlyphs::draw(p, _glyph, box,
                         readableOn(_ground, QColor::fromRgba(_active ? glyphActive : glyphInactive), 3.0));
    }
    void tapped() override { _onTap(); }

private:
    Glyph _glyph;
    std::function<void()> _onTap;
    bool _active = false;
    QColor _ground = QColor::fromRgba(mainRailDefault);
};

class Avatar final : public RailControl {
public:
    Avatar(std::function<void(QWidget*)> onTap, QWidget* parent)
        : RailControl(QStringLiteral("railAvatar"), 36, parent)
        , _onTap(std::move(onTap)) {}

    QString letter() const { return _letter; }
    void setLetter(const QString& letter) {
        _letter = letter;
        setProperty("letter", letter);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintLetterMark(this, MarkShape::Circle, _letter, 16, QFont::DemiBold);
    }
    void tapped() override { _onTap(this); }

private:
    std::function<void(QWidget*)> _onTap;
    QString _letter;
};

} // namespace

DesktopLayout::DesktopLayout(QWidget* child, const QColor& accentColor, const QColor& textColor, int navIndex,
                             AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _accent(accentColor)
    , _text(textColor)
    , _navIndex(navIndex)
    , _router(router)
    , _env(env) {
    setObjectName(QStringLiteral("desktopLayout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _mainRail = new ShellPanel(this);
    _mainRail->setObjectName(QStringLiteral("mainRail"));
    _mainRail->setFixedWidth(railWidth);
    auto* rail = new QVBoxLayout(_mainRail);
    rail->setContentsMargins(0, 12, 0, 12);
    rail->setSpacing(6);
    rail->addWidget(new Logo(_mainRail), 0, Qt::AlignHCenter);
    rail->addSpacing(12);
    const auto addButton = [&](Glyph glyph, const char* name, const char* textKey,
                               std::function<void()> onTap) {
        auto* button = new RailButtonWidget(glyph, QString::fromLatin1(name), std::move(onTap), _mainRail);
        button->setProperty(kNameKey, QString::fromLatin1(textKey));
        _railButtons.append(button);
        return button;
    };
    const auto leaveWorkspaceFor = [this](const QString& location) {
        return [this, location] {
            RootNavigator* navigator = RootNavigator::of(this);
            if (!navigator) {
                _env.selectedWorkspaceId()->set(std::nullopt);
                _router->go(location);
                return;
            }
            // Asked before anything changes: staying keeps the workspace selected too.
            navigator->leavePagesThen(this, [this, navigator, location] {
                _env.selectedWorkspaceId()->set(std::nullopt);
                navigator->go(location, RootNavigator::Leave::Now);
            });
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
    _avatar = new Avatar([this](QWidget* anchor) { openAvatarMenu(anchor); }, _mainRail);
    rail->addWidget(_avatar, 0, Qt::AlignHCenter);
    row->addWidget(_mainRail);

    _workspaceRail = new WorkspaceRail(_router, _env, this);
    row->addWidget(_workspaceRail);

    _content = new ShellPanel(this);
    _content->setObjectName(QStringLiteral("shellContent"));
    auto* content = new QVBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(_child);
    row->addWidget(_content, 1);

    connect(_router, &AppRouter::changed, this, &DesktopLayout::refresh);
    connect(_env.userChanged(), &HolderBase::changed, this, &DesktopLayout::refresh);
    connect(_env.paletteChanged(), &HolderBase::changed, this, &DesktopLayout::refresh);
    connect(_env.textsChanged(), &HolderBase::changed, this, &DesktopLayout::nameControls);
    refresh();
    nameControls();
}

void DesktopLayout::nameControls() {
    // The rail shows only icons: its names (for screen readers) and tooltips come from the texts.
    for (QWidget* button : std::as_const(_railButtons)) {
        const QString name = _env.text(button->property(kNameKey).toString());
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    const QString account = _env.text(QStringLiteral("tooltipAccount"));
    _avatar->setAccessibleName(account);
    _avatar->setToolTip(account);
}

void DesktopLayout::goTo(const QString& location) {
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->go(location);
    else
        _router->go(location);
}

void DesktopLayout::setState(const QColor& accentColor, const QColor& textColor, int navIndex) {
    _accent = accentColor;
    _text = textColor;
    _navIndex = navIndex;
    refresh();
}

QWidget* DesktopLayout::takeChild() {
    _child->setParent(nullptr);
    return _child;
}

void DesktopLayout::refresh() {
    const QColor mainRail =
        _env.token(QStringLiteral("color-primary-700")).value_or(QColor::fromRgba(mainRailDefault));
    _mainRail->setColor(mainRail);
    for (QWidget* button : _railButtons)
        static_cast<RailButtonWidget*>(button)->setGround(mainRail);
    QColor workspaceRail = _env.token(QStringLiteral("color-primary-600")).value_or(_accent);
    workspaceRail.setAlphaF(0.30f);
    _workspaceRail->setColor(workspaceRail);
    // A palette without a surface colour (a custom theme) shows its page under the content, untinted:
    // its texts were made readable on that page.
    QColor content = _env.token(QStringLiteral("color-surface")).value_or(mainRail);
    content.setAlphaF(0.03f);
    _content->setColor(content);

    const QString location = _router->location();
    const RailButton order[] = {RailButton::Workspaces, RailButton::Analytics, RailButton::Community,
                                RailButton::Settings};
    for (int i = 0; i < 4; ++i) {
        static_cast<RailButtonWidget*>(_railButtons.at(i))
            ->setActive(NavigationRules::railButtonActive(order[i], location, _navIndex));
    }
    static_cast<Avatar*>(_avatar)->setLetter(NavigationRules::avatarLetter(_env.user().username));
}

void DesktopLayout::openAvatarMenu(QWidget* anchor) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("avatarMenu"));

    // The name is shown, not chosen: the entry is disabled, but its person mark keeps its ink
    // (the toolkit's greyed copy does not read on the menu).
    QIcon person =
        RailGlyphs::icon(Glyph::Person, readableOn(menu->palette().color(QPalette::Window),
                                                   palette().color(QPalette::WindowText), thinLineRatio));
    for (const QSize& size : person.availableSizes())
        person.addPixmap(person.pixmap(size), QIcon::Disabled);
    QAction* profile = menu->addAction(person, _env.user().username.value_or(QStringLiteral("User")));
    profile->setData(QStringLiteral("profile"));
    profile->setEnabled(false);
    menu->addSeparator();

    // The sign-out entry is red, text included, which a plain menu entry cannot show.
    auto* logout = new QWidgetAction(menu);
    logout->setData(QStringLiteral("logout"));
    // The entry is read by its text, as the button in it shows it.
    logout->setText(_env.text(QStringLiteral("logout")));
    // The red is deepened or lightened as far as the menu's colour needs for the text to read.
    const QColor red =
        readableOn(_env.token(QStringLiteral("color-surface")).value_or(palette().color(QPalette::Base)),
                   QColor::fromRgba(danger));
    auto* button =
        new QPushButton(RailGlyphs::icon(Glyph::SignOut, red), _env.text(QStringLiteral("logout")));
    button->setObjectName(QStringLiteral("avatarMenuLogout"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The entry under the pointer or the keyboard is marked plainly: a frame in its own red (which
    // reads on the menu, so the frame shows at least 3:1), not a faint tint alone.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; padding: 4px 10px; margin: 2px;"
                       " border: 2px solid transparent; border-radius: 6px; }"
                       "QPushButton:hover, QPushButton:focus { border-color: %1; }")
            .arg(red.name()));
    logout->setDefaultWidget(button);
    new LoneMenuEntryKeys(button);
    menu->addAction(logout);
    connect(button, &QPushButton::clicked, logout, &QAction::trigger);
    connect(logout, &QAction::triggered, this, [this, menu] {
        menu->close();
        _env.logout(this);
    });
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width() + 4, 0)));
    // The keys start on the one entry that does something, marked as the keys' entry.
    menu->setActiveAction(logout);
    button->setFocus(Qt::PopupFocusReason);
}
