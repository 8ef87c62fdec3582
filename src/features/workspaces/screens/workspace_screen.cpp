#include "features/workspaces/screens/workspace_screen.h"

#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/widgets/member_filter_row.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/emoji_plate.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/stack_alone.h"
#include "shared/widgets/themed_svg_icon.h"
#include "shared/widgets/tinted_icon.h"
#include "shared/widgets/tinted_menu.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
// The delete entry's red icon.
const QColor kDeleteRed(0xFFF44336);

// A line glyph of the application's icons, drawn in one colour for a menu entry.
QIcon glyphIcon(const char* asset, const QColor& color, qreal devicePixelRatio) {
    return QIcon(tintedIcon(QString::fromLatin1(asset), color, 20, devicePixelRatio));
}

struct TabInfo {
    const char* emoji;
    QString (Translations::*label)() const;
};

// The chips in the order of WorkspaceTab.
const std::array<TabInfo, workspaceTabCount> kTabs = {{
    {"📊", &Translations::dashboard},
    {"💬", &Translations::chat},
    {"📄", &Translations::pages},
    {"⏱️", &Translations::timerTab},
    {"🎯", &Translations::goalsMetricLabel},
    {"📝", &Translations::notesMetricLabel},
    {"⏰", &Translations::timingsMetricLabel},
    {"📅", &Translations::timelinesTab},
    {"📋", &Translations::summaryTab},
    {"📆", &Translations::events},
    {"🔔", &Translations::alarms},
}};

const QColor kAccent(0x5B, 0x4E, 0xE8);

// Stands in for a tab whose feature has no view yet.
QWidget* tabPlaceholder(int index, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tabPlaceholder"));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* emoji = new QLabel(QString::fromUtf8(kTabs.at(index).emoji), page);
    QFont f = emoji->font();
    f.setPointSizeF(f.pointSizeF() * 3);
    emoji->setFont(f);
    emoji->setAlignment(Qt::AlignCenter);
    column->addWidget(emoji);
    auto* label = new QLabel((t().*kTabs.at(index).label)(), page);
    label->setAlignment(Qt::AlignCenter);
    QFont b = label->font();
    b.setBold(true);
    label->setFont(b);
    column->addWidget(label);
    column->addStretch(2);
    return page;
}

int clampTab(int index) {
    return qBound(0, index, workspaceTabCount - 1);
}

// Tab `index`'s chip. Its emoji is drawn once (EmojiLabelButton): in the text it would be decoded
// again whenever the strip is measured or painted.
EmojiLabelButton* makeTabChip(int index, QWidget* parent) {
    auto* chip = new EmojiLabelButton(QString::fromUtf8(kTabs.at(index).emoji),
                                      (t().*kTabs.at(index).label)(), parent);
    chip->setObjectName(QStringLiteral("tabChip"));
    chip->setCheckable(true);
    return chip;
}

// The look of the chosen chip and of the others, on the text colour of the palette.
QString chipStyle(bool chosen, const QColor& text) {
    if (chosen)
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; "
                              "padding: 6px 9px; font-weight: 600; }")
            .arg(cssColor(kAccent), cssColor(textOnTint(kAccent)));
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                          "border-radius: 16px; padding: 6px 9px; }")
        .arg(cssColor(text), cssColor(withOpacity(text, 0.3)));
}

QColor chipTextColour(Registry& registry, const QWidget* screen) {
    return currentViewPalette(registry).color(QStringLiteral("color-text-primary"),
                                              screen->palette().color(QPalette::WindowText));
}

// The members' emoji keeps its own colours. The button's face is laid flat, so that the ground it
// is judged on is the one painted, and moved where the emoji does not stand out.
QString membersPlate(const QToolButton* members) {
    const QColor face = plateUnderEmoji(members->text(), QFontInfo(members->font()).pixelSize(),
                                        members->palette().color(QPalette::Button));
    return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; padding: 4px; }")
        .arg(face.name());
}

// The menu's Edit and Delete icons, which read on the menu's colour and on the highlight under the pointer or
// the keys; the menu draws them smaller than they are made, and their thinned lines aim as thin lines must
// for their pixels to read 3:1.
std::pair<QIcon, QIcon> menuIcons(const QMenu* menu, const QWidget* screen) {
    const QList<QColor> grounds{menu->palette().color(QPalette::Base),
                                menu->palette().color(QPalette::Highlight)};
    return {glyphIcon("icons/glyph/icon-edit.svg",
                      readableOn(grounds, screen->palette().color(QPalette::WindowText), thinLineRatio),
                      screen->devicePixelRatioF()),
            glyphIcon("icons/glyph/icon-delete.svg", readableOn(grounds, kDeleteRed, thinLineRatio),
                      screen->devicePixelRatioF())};
}

ThemedSvgIcon* makeMoreIcon(Registry& registry, QWidget* parent) {
    return new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui/icon-more.svg"), 22, std::nullopt,
                             QStringLiteral("workspace_more"), parent);
}

// The button's emoji as its icon, drawn once: as text it would be decoded again whenever the
// button is measured or painted.
void showEmojiAsIcon(QToolButton* button) {
    const QPixmap picture = emojiPicture(button->text(), button->font(), button->devicePixelRatioF());
    if (picture.isNull())
        return;
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.deviceIndependentSize().toSize());
}

QFont headerIconFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 1.8);
    return font;
}

// The narrow window's way back: the button as the style draws it, with an arrow of the line icons'
// weight in the button's text colour (the style's own small arrow loses most of its colour to
// smoothing and reads faintly).
class HeaderBackArrow final : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(
            QPen(palette().color(QPalette::ButtonText), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        // Towards the start of the reading direction.
        const qreal s = width() * 0.24 * (layoutDirection() == Qt::RightToLeft ? -1 : 1);
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() - s * 0.8));
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() + s * 0.8));
    }
};
} // namespace

WorkspaceScreen::WorkspaceScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _modes(new QStackedWidget(this))
    , _loading(new QWidget(_modes))
    , _notFound(new QWidget(_modes)) {
    setObjectName(QStringLiteral("WorkspaceScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_modes);

    auto* loadingColumn = new QVBoxLayout(_loading);
    auto* progress = new QProgressBar(_loading);
    progress->setObjectName(QStringLiteral("loading"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(120);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    _modes->addWidget(_loading);

    auto* notFoundColumn = new QVBoxLayout(_notFound);
    notFoundColumn->addStretch(1);
    auto* missing = new QLabel(t().workspaceNotFound(), _notFound);
    missing->setObjectName(QStringLiteral("notFoundText"));
    missing->setAlignment(Qt::AlignCenter);
    notFoundColumn->addWidget(missing);
    auto* back = new QPushButton(QStringLiteral("← ") + t().workspaces(), _notFound);
    back->setObjectName(QStringLiteral("backToWorkspaces"));
    connect(back, &QPushButton::clicked, this, &WorkspaceScreen::goBack);
    notFoundColumn->addWidget(back, 0, Qt::AlignCenter);
    notFoundColumn->addStretch(2);
    _modes->addWidget(_notFound);

    PageTitle::bind(registry, this, [this] { return _title; });
    connect(registry.read(workspaceListProvider), &HolderBase::changed, this, &WorkspaceScreen::refresh);
    connect(registry.read(selectedWorkspaceTabProvider), &HolderBase::changed, this,
            &WorkspaceScreen::showTab);
    refresh();
}

void WorkspaceScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange && !_page)
        refresh();
    // The members button's emoji is drawn for its font.
    if (event->type() == QEvent::FontChange && _members)
        showEmojiAsIcon(_members);
}

void WorkspaceScreen::showEvent(QShowEvent* event) {
    if (!_page)
        refresh();
    QWidget::showEvent(event);
    // Back from a page pushed over this one (members, an editor, another workspace), the title
    // binding names this screen (or its tab) again, and the tabs follow this workspace again:
    // the page that was on top may have cleared or changed the selection.
    if (_firstFrameDone) {
        if (_mode == Mode::Workspace)
            _registry.read(selectedWorkspaceIdProvider)->set(_workspaceId);
        return;
    }
    _firstFrameDone = true;
    QTimer::singleShot(0, this, [this] {
        // The screen shows its route's workspace, also when it was opened by path alone, so the
        // tabs that follow the selection show the same one.
        _registry.read(selectedWorkspaceIdProvider)->set(_workspaceId);
        refresh();
    });
}

void WorkspaceScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_back)
        _back->setVisible(width() < narrowBelow);
}

void WorkspaceScreen::refresh() {
    const QList<WorkspaceModel>& list = _registry.read(workspaceListProvider)->state();
    const WorkspaceModel* shown = nullptr;
    for (const WorkspaceModel& w : list) {
        if (w.id == _workspaceId)
            shown = &w;
    }
    if (!shown) {
        // Until the first load has delivered, an unknown id may still arrive.
        _mode = list.isEmpty() ? Mode::Loading : Mode::NotFound;
        _modes->setCurrentWidget(list.isEmpty() ? _loading : _notFound);
        return;
    }
    if (!_page) {
        // A screen is made before the navigator places it. Its view is made once it is placed:
        // made before, the whole view would be styled again when moved under the window.
        if (!parentWidget() && !isVisible())
            return;
        buildWorkspaceView();
    }
    _mode = Mode::Workspace;
    _modes->setCurrentWidget(_pageScroll);
    // The emoji drawn once: as text it would be decoded again whenever the header is measured or
    // painted.
    const QString iconText = workspaceIconText(shown->icon);
    if (const QPixmap picture = emojiPicture(iconText, _icon->font(), devicePixelRatioF()); picture.isNull())
        _icon->setText(iconText);
    else
        _icon->setPixmap(picture);
    _icon->setAccessibleName(iconText);
    _name->setFullText(shown->name);
    if (_firstFrameDone && !_membersLoaded) {
        _membersLoaded = true;
        // The title is set once: it does not follow a later rename.
        _title = shown->name;
        if (PageTitle* title = PageTitle::of(this))
            title->refresh();
        spawn(_registry.read(workspaceMembersProvider)->loadMembers(_workspaceId),
              QStringLiteral("WorkspaceScreen.loadMembers"));
        // The open tab's view is built after the first frame, so the screen opens at once.
        _tabsReady = true;
        QTimer::singleShot(0, this, &WorkspaceScreen::showTab);
    }
}

void WorkspaceScreen::buildWorkspaceView() {
    _pageScroll = new QScrollArea(_modes);
    _pageScroll->setObjectName(QStringLiteral("workspaceScroll"));
    _pageScroll->setFrameShape(QFrame::NoFrame);
    _pageScroll->setWidgetResizable(true);
    _pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _pageScroll->setFocusPolicy(Qt::NoFocus);
    _pageScroll->viewport()->setAutoFillBackground(false);
    // Made where it is shown, so that it is styled once.
    _page = new QWidget(_pageScroll->viewport());
    _page->setObjectName(QStringLiteral("workspacePage"));
    auto* column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto* back = new HeaderBackArrow(_page);
    back->setObjectName(QStringLiteral("backArrow"));
    back->setVisible(width() < narrowBelow);
    back->setToolTip(t().tooltipBack());
    back->setAccessibleName(t().tooltipBack());
    connect(back, &QToolButton::clicked, this, &WorkspaceScreen::goBack);
    _back = back;
    header->addWidget(back);
    _icon = new QLabel(_page);
    _icon->setObjectName(QStringLiteral("headerIcon"));
    _icon->setTextFormat(Qt::PlainText);
    _icon->setFont(headerIconFont(_icon->font()));
    header->addWidget(_icon);
    // A long name ends in "…", leaving the buttons after it in view.
    _name = new ElidedLabel(QString(), 1, _page);
    _name->setHeightMode(ElidedLabel::Height::AtLeastLines);
    _name->setObjectName(QStringLiteral("headerName"));
    QFont nameFont = _name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    _name->setFont(nameFont);
    header->addWidget(_name, 1);
    _members = new QToolButton(_page);
    _members->setObjectName(QStringLiteral("membersButton"));
    _members->setText(QStringLiteral("👥"));
    showEmojiAsIcon(_members);
    _members->setToolTip(t().members());
    _members->setAccessibleName(t().members());
    connect(_members, &QToolButton::clicked, this, [this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->push(routeLocation(RouteId::WorkspaceMembers, {_workspaceId}));
    });
    header->addWidget(_members);
    _menu = new QToolButton(_page);
    _menu->setObjectName(QStringLiteral("workspaceMenu"));
    _menu->setPopupMode(QToolButton::InstantPopup);
    // Its icon says it opens a menu; the toolkit's arrow beside it would be a faint second mark.
    _menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    _menu->setFixedSize(36, 36);
    _menu->setToolTip(t().workspaceOptions());
    auto* moreLayout = new QHBoxLayout(_menu);
    moreLayout->setContentsMargins(6, 6, 6, 6);
    auto* more = makeMoreIcon(_registry, _menu);
    more->setAttribute(Qt::WA_TransparentForMouseEvents);
    moreLayout->addWidget(more);
    auto* menu = new QMenu(_menu);
    const auto [editIcon, deleteIcon] = menuIcons(menu, this);
    QAction* edit = menu->addAction(editIcon, t().editWorkspace());
    edit->setObjectName(QStringLiteral("edit"));
    connect(edit, &QAction::triggered, this, &WorkspaceScreen::editWorkspace);
    QAction* remove = menu->addAction(deleteIcon, t().deleteWorkspaceTitle());
    remove->setObjectName(QStringLiteral("delete"));
    connect(remove, &QAction::triggered, this, &WorkspaceScreen::deleteWorkspace);
    // The destructive entry reads in red.
    colourDefaultEntry(menu, remove, kDeleteRed);
    _menu->setMenu(menu);
    header->addWidget(_menu);
    column->addLayout(header);

    auto* strip = new QScrollArea(_page);
    strip->setObjectName(QStringLiteral("tabStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(52);
    // The chips take the focus (the arrows move among them): the strip is no nameless stop.
    strip->setFocusPolicy(Qt::NoFocus);
    auto* chips = new QWidget(strip->viewport());
    auto* row = new QHBoxLayout(chips);
    // Tight enough for every tab to fit a 1280 px window in the longest language.
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    // One chip is always the chosen one. The group also carries a screen reader's "toggle" of a
    // chip, which checks it without a click, to the tab.
    AccessibleControls::setRole(chips, QAccessible::PageTabList);
    chips->setObjectName(QStringLiteral("tabList"));
    bindRetranslate(chips, [chips] { chips->setAccessibleName(t().workspaceTabs()); });
    auto* chipGroup = new QButtonGroup(chips);
    chipGroup->setExclusive(true);
    for (int i = 0; i < workspaceTabCount; ++i) {
        EmojiLabelButton* chip = makeTabChip(i, chips);
        // The chips are the workspace's tabs, the chosen one selected.
        AccessibleControls::setRole(chip, QAccessible::PageTab);
        // Read by its label alone: the emoji before it would be read out as a picture's name.
        bindRetranslate(chip, [chip, i] { chip->setAccessibleName((t().*kTabs.at(i).label)()); });
        chip->setCursor(Qt::PointingHandCursor);
        chipGroup->addButton(chip, i);
        row->addWidget(chip);
        _chipList << chip;
    }
    connect(chipGroup, &QButtonGroup::idToggled, this, [this](int i, bool checked) {
        if (checked)
            _registry.read(selectedWorkspaceTabProvider)->set(i);
    });
    row->addStretch(1);
    // Styled before the strip measures them: a chip measures its text again (its emoji decoded
    // each time) whenever its style changes.
    styleChips(clampTab(_registry.read(selectedWorkspaceTabProvider)->state()));
    strip->setWidget(chips);
    // The chosen chip is first brought into view before the strip has its width; once the chips
    // are laid out, and whenever the window's width changes, it is brought into view again.
    connect(strip->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { keepChosenChipInView(); });
    column->addWidget(strip);

    _filter = new MemberFilterRow(_registry, _workspaceId, _page);
    column->addWidget(_filter);

    _content = new QStackedWidget(_page);
    _content->setObjectName(QStringLiteral("tabContent"));
    column->addWidget(_content, 1);
    _pageScroll->setWidget(_page);
    _modes->addWidget(_pageScroll);
    showTab();
}

QWidget* WorkspaceScreen::ensureTab(int index) {
    if (!_tabs[index]) {
        QWidget* view = buildWorkspaceTabView(WorkspaceTab(index), _registry, _workspaceId, _content);
        if (!view)
            view = tabPlaceholder(index, _content);
        view->hide();
        _tabs[index] = view;
    }
    return _tabs[index];
}

void WorkspaceScreen::styleChips(int index) {
    const QString plate = membersPlate(_members);
    if (_members->styleSheet() != plate)
        _members->setStyleSheet(plate);
    const QColor text = chipTextColour(_registry, this);
    const QString chosenStyle = chipStyle(true, text);
    const QString restingStyle = chipStyle(false, text);
    for (int i = 0; i < _chipList.size(); ++i) {
        QPushButton* chip = _chipList.at(i);
        chip->setChecked(i == index);
        // A style sheet set again, even the same one, polishes the chip and measures its text
        // anew (its emoji decoded each time): only the chips whose look changes take theirs.
        const QString& style = i == index ? chosenStyle : restingStyle;
        if (chip->styleSheet() != style)
            chip->setStyleSheet(style);
    }
}

QList<std::function<void()>> WorkspaceScreen::firstOpenSteps(Registry& registry, QWidget* host) {
    // Each step makes what the screen makes, where the screen makes it (in the same window, so
    // with the same fonts and style), and lets it go: what stays is what the process keeps.
    QList<std::function<void()>> steps;
    const QPointer<QWidget> at(host);
    // A chip's emoji picture at the resting chips' font and at the chosen chip's (a bolder one):
    // about 3 ms each on the first draw of a colour emoji, most of the first opening's work.
    for (int i = 0; i < workspaceTabCount; ++i) {
        for (const bool chosen : {false, true}) {
            steps << [at, &registry, i, chosen] {
                if (!at)
                    return;
                std::unique_ptr<EmojiLabelButton> chip(makeTabChip(i, at));
                chip->setStyleSheet(chipStyle(chosen, chipTextColour(registry, at)));
                chip->ensurePolished();
            };
        }
    }
    // The members button's emoji picture and its plate, judged on the emoji as drawn.
    steps << [at] {
        if (!at)
            return;
        QToolButton members(at);
        members.setText(QStringLiteral("👥"));
        showEmojiAsIcon(&members);
        members.ensurePolished();
        membersPlate(&members);
    };
    // The menu's icons and the "more" icon, drawn from their files once.
    steps << [at, &registry] {
        if (!at)
            return;
        QMenu menu(at);
        menuIcons(&menu, at);
        std::unique_ptr<ThemedSvgIcon> more(makeMoreIcon(registry, at));
        more->ensurePolished();
    };
    // The member filter, with the first use of what it reads (nothing is loaded for it).
    const QList<WorkspaceModel>& listed = registry.read(workspaceListProvider)->state();
    if (!listed.isEmpty()) {
        steps << [at, &registry, id = listed.first().id] {
            if (!at)
                return;
            MemberFilterRow filter(registry, id, at);
            filter.ensurePolished();
        };
    }
    // The header's emoji picture of each workspace listed (the first ones).
    for (qsizetype i = 0; i < std::min<qsizetype>(listed.size(), 8); ++i) {
        steps << [at, icon = workspaceIconText(listed.at(i).icon)] {
            if (!at)
                return;
            QLabel label(at);
            emojiPicture(icon, headerIconFont(label.font()), at->devicePixelRatioF());
        };
    }
    return steps;
}

void WorkspaceScreen::showTab() {
    const int index = clampTab(_registry.read(selectedWorkspaceTabProvider)->state());
    styleChips(index);
    keepChosenChipInView();
    // A tab's view is built when the tab is first shown and kept, so opening a workspace costs
    // one view, whatever the workspace holds, and coming back to a tab finds it as it was left.
    if (_content && _tabsReady) {
        // The stack holds the open tab alone, so it is as tall as that tab needs: the timings grid
        // its rows, while a tab opened after it fills the window as before. In a short window (a
        // large scale factor) the header, tabs and member filter scroll away above a tab that
        // needs more room than is left.
        showAlone(_content, ensureTab(index));
        // The page is measured anew for the open tab, also when that makes it shorter.
        QCoreApplication::postEvent(_pageScroll, new QEvent(QEvent::LayoutRequest));
    }
    // A tab that named the title bar (the timer) leaves it to the next one or to the workspace.
    if (PageTitle* title = PageTitle::of(this))
        title->refresh();
}

void WorkspaceScreen::keepChosenChipInView() {
    // The active chip stays in view, also when the strip is narrower than its chips.
    const int index = clampTab(_registry.read(selectedWorkspaceTabProvider)->state());
    if (auto* strip = findChild<QScrollArea*>(QStringLiteral("tabStrip")); strip && index < _chipList.size())
        scrollIntoView(strip, _chipList.at(index), 16, 0);
}

QWidget* WorkspaceScreen::tabView(WorkspaceTab tab) const {
    return _tabs[int(tab)];
}

QWidget* WorkspaceScreen::currentTabView() const {
    return _content ? _content->currentWidget() : nullptr;
}

QString WorkspaceScreen::headerName() const {
    return _name ? _name->fullText() : QString();
}

void WorkspaceScreen::editWorkspace() {
    _registry.read(selectedWorkspaceIdProvider)->set(_workspaceId);
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->push(routeLocation(RouteId::WorkspaceEdit, {_workspaceId}));
}

void WorkspaceScreen::deleteWorkspace() {
    if (_mode != Mode::Workspace)
        return;
    const QString name = headerName();
    spawn(
        [](QPointer<WorkspaceScreen> self, Registry* registry, QString id, QString name) -> QCoro::Task<> {
            const QuestionDialog q =
                makeQuestion(self, QStringLiteral("deleteWorkspaceDialog"), t().deleteWorkspaceTitle(),
                             t().deleteWorkspaceConfirm(name));
            const DialogChoice cancel{t().cancel(), QStringLiteral("cancel")};
            const DialogChoice confirm{t().delete_(), QStringLiteral("confirm"),
                                       QStringLiteral("color: #D32F2F;")};
            const bool yes = co_await askYesNo(q.dialog, q.column, cancel, confirm);
            if (!yes || !self)
                co_return;
            try {
                co_await registry->read(workspaceListProvider)->deleteWorkspace(id);
            } catch (const std::exception& e) {
                if (self)
                    SnackBar::show(self, t().error() + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                                   QColor(0xD3, 0x2F, 0x2F));
                co_return;
            }
            if (!self)
                co_return;
            // The list, not whatever page lies below: that may be another workspace's screen,
            // or a page of the one that is gone.
            self->_registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
            if (RootNavigator* navigator = RootNavigator::of(self))
                navigator->go(RoutePaths::workspaces);
        }(QPointer<WorkspaceScreen>(this), &_registry, _workspaceId, name),
        QStringLiteral("WorkspaceScreen.deleteWorkspace"));
}

void WorkspaceScreen::goBack() {
    leave();
}

void WorkspaceScreen::leave() {
    _registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
    if (RootNavigator* navigator = RootNavigator::of(this))
        NavigatorSteps::popOr(navigator, RoutePaths::workspaces);
}
