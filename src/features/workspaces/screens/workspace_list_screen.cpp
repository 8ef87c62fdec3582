#include "features/workspaces/screens/workspace_list_screen.h"

#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "features/workspaces/widgets/workspace_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/heading_style.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/keyed_rows.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/tab_chain.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Between the last tile of a section and the header of the next.
constexpr int kSectionGap = 12;

QColor textColor(Registry& registry) {
    return currentViewPalette(registry).color(QStringLiteral("color-text-primary"),
                                              QWidget().palette().color(QPalette::WindowText));
}

// A magnifying glass drawn in a grey that reads on light and dark themes alike.
// The magnifying glass in its grey, as far as that stands out (3:1) from the box under it.
QIcon searchIcon(const QColor& box) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(readableOn(box, QColor(0x80, 0x80, 0x80), 3.0), 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pixmap);
}
// A scroll bar that keeps its last drawing while nothing it shows has changed. The style's
// drawing of a bar as tall as the list costs about as much as all the visible tiles together; a
// frame painted again (the window exposed or repainted) reuses it. While the pointer is over the
// bar or its handle is held, it is drawn as usual.
class RememberingScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (underMouse() || isSliderDown()) {
            _drawing = QPixmap();
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        const qreal ratio = devicePixelRatioF();
        const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8|%9")
                                .arg(width())
                                .arg(height())
                                .arg(ratio)
                                .arg(int(option.state))
                                .arg(option.sliderPosition)
                                .arg(option.minimum)
                                .arg(option.maximum)
                                .arg(option.pageStep)
                                .arg(palette().cacheKey()) +
                            QStringLiteral("|%1|%2").arg(int(option.direction)).arg(quintptr(style()));
        if (_drawing.isNull() || key != _key) {
            QPixmap drawing(size() * ratio);
            drawing.setDevicePixelRatio(ratio);
            drawing.fill(Qt::transparent);
            QPainter painter(&drawing);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
            painter.end();
            _drawing = drawing;
            _key = key;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, _drawing);
    }

private:
    QPixmap _drawing;
    QString _key;
};
} // namespace

WorkspaceListScreen::WorkspaceListScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _search(new QLineEdit(this))
    , _add(nullptr)
    , _progress(new QProgressBar(this))
    , _scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("WorkspaceListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("listTitle"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    header->addWidget(title, 1);
    // Drawn in the palette's colours like the other add buttons, so it belongs to light and
    // dark palettes alike.
    QPushButton* add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                                      QStringLiteral("workspace_add"), t().newWorkspace(), 32, this);
    add->setObjectName(QStringLiteral("addWorkspace"));
    connect(add, &QPushButton::clicked, this, &WorkspaceListScreen::openEditor);
    _add = add;
    header->addWidget(add);
    column->addLayout(header);

    _search->setObjectName(QStringLiteral("searchWorkspaces"));
    // The magnifier is a button to the toolkit: named like its field, a press puts the caret there.
    QAction* glass =
        _search->addAction(searchIcon(_search->palette().color(QPalette::Base)), QLineEdit::LeadingPosition);
    _glass = glass;
    connect(glass, &QAction::triggered, _search, [this] { _search->setFocus(Qt::OtherFocusReason); });
    _search->setFrame(false);
    _search->setMinimumHeight(36);
    // What is looked for is matched against names, which are no longer than this.
    InputCap::limit(_search, TextCaps::madeCap(u"name"));
    // The clear button's icon comes from the system's icon theme, whose index is read at the first
    // request: some 10 ms the application's first frame need not wait for. An empty box shows no
    // clear button anyway, so it is set up with the first text.
    connect(
        _search, &QLineEdit::textChanged, this, [this] { _search->setClearButtonEnabled(true); },
        Qt::SingleShotConnection);
    connect(_search, &QLineEdit::textChanged, this, &WorkspaceListScreen::queueRebuild);
    column->addWidget(_search);

    _progress->setObjectName(QStringLiteral("loading"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setMaximumWidth(120);
    column->addWidget(_progress, 1, Qt::AlignCenter);
    _scroll->setVerticalScrollBar(new RememberingScrollBar(Qt::Vertical));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles take the focus themselves and Tab scrolls to them: the list as a whole is no
    // stop of its own (a nameless one to a screen reader).
    _scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("workspaceList"));
    auto* rows = new QVBoxLayout(list);
    // Clear of the scroll bar, so the age at the end of a tile stays readable.
    rows->setContentsMargins(0, 0, 16, 0);
    rows->setSpacing(6);
    // Room for the last tile to scroll clear of the floating navigation.
    rows->addSpacing(kSectionGap + 6 + 96);
    rows->addStretch(1);
    _rows = std::make_unique<KeyedRows<Row>>(
        rows, [this, list](const Row& row, int) { return makeRow(row, list); });
    _scroll->setWidget(list);
    column->addWidget(_scroll, 1);

    bindRetranslate(this, [this, title, add, glass] {
        title->setText(t().workspaces());
        _search->setPlaceholderText(t().searchWorkspaces());
        glass->setText(t().searchWorkspaces());
        add->setToolTip(t().newWorkspace());
        add->setAccessibleName(t().newWorkspace());
        queueRebuild();
    });
    // The first rows replace the progress at once, so that a frame about to be painted already
    // shows them: while the progress shows there is no tile that could be inside its own click.
    connect(registry.read(workspaceListProvider), &HolderBase::changed, this, [this] {
        if (isShowingProgress())
            rebuild();
        else
            queueRebuild();
    });
    connect(registry.read(selectedWorkspaceIdProvider), &HolderBase::changed, this,
            &WorkspaceListScreen::queueRebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &WorkspaceListScreen::queueRebuild);
    rebuild();
}

void WorkspaceListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    QTimer::singleShot(0, this, [this] {
        // Bound, so that the list names the bar again after the editor or a workspace closed.
        PageTitle::bind(_registry, this, [] { return t().workspaces(); })->refresh();
        // The holder's own first read, still running, brings the rows already: a second one
        // would only read them again.
        WorkspaceNotifier* workspaces = _registry.read(workspaceListProvider);
        if (!workspaces->isFirstLoadRunning())
            spawn(workspaces->loadWorkspaces(), QStringLiteral("WorkspaceListScreen.loadWorkspaces"));
    });
}

void WorkspaceListScreen::queueRebuild() {
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // Rebuilt once the current event is done: a tap on a tile changes the selection, and the tile
    // must outlive its own click. A rebuild done directly in the meantime (the constructor's)
    // leaves this one nothing to do.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_rebuildQueued)
                rebuild();
        },
        Qt::QueuedConnection);
}

void WorkspaceListScreen::rebuild() {
    _rebuildQueued = false;
    // The palette may have changed: the glass follows the box's colour.
    _glass->setIcon(searchIcon(_search->palette().color(QPalette::Base)));
    const QList<WorkspaceModel>& all = _registry.read(workspaceListProvider)->state();
    _progress->setVisible(all.isEmpty());
    _scroll->setVisible(!all.isEmpty());
    if (all.isEmpty()) {
        _rows->show({});
        return;
    }

    const QString query = _search->text().toLower();
    QList<WorkspaceModel> pinned;
    QList<WorkspaceModel> others;
    for (const WorkspaceModel& w : all) {
        if (!query.isEmpty() && !w.name.toLower().contains(query))
            continue;
        (w.isPinned ? pinned : others).append(w);
    }

    const std::optional<QString> selected = _registry.read(selectedWorkspaceIdProvider)->state();
    const QColor text = textColor(_registry);
    // Softer than the names, but readable on the page under it.
    const QColor page = currentViewPalette(_registry).color(QStringLiteral("color-primary-700"),
                                                            palette().color(QPalette::Window));
    const QColor headerText = readableOn(page, withOpacity(text, 0.75));
    // An age is the difference of two instants: taken in UTC, the time now spares each tile one
    // look-up of the local time zone.
    const QDateTime now = Clock::current().now().toUTC();
    QList<Row> rows;
    const auto section = [&](const QString& key, const QString& header,
                             const QList<WorkspaceModel>& entries) {
        if (entries.isEmpty())
            return;
        rows << Row{key, header, {}, false, headerText, 0, !rows.isEmpty()};
        for (const WorkspaceModel& w : entries)
            rows << Row{w.id, {}, w, selected == w.id, text, workspaceAgeDays(w.createdAt, now), false};
    };
    // Keys no workspace id takes.
    section(QStringLiteral("section:pinned"), t().pinned(), pinned);
    section(QStringLiteral("section:workspaces"), t().workspaces(), others);
    // Only the rows that came or changed (a tile's selection, name, age) are made again: a pull
    // that brings a workspace leaves the scroll and the focused tile as they were.
    if (_rows->show(rows)) {
        // Tab reads the screen top to bottom: the add button, the search, then the tiles in order.
        QList<QWidget*> chain{_search};
        for (WorkspaceTile* tile : tiles())
            chain << tile;
        chainTabOrder(_add, chain);
    }
    // Laid out at once rather than from the event queue: otherwise the list is painted once at
    // the width it had without a scroll bar, and again when the scroll bar has appeared.
    if (isVisible()) {
        layout()->activate();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(_scroll, &request);
    }
}

void WorkspaceListScreen::open(const QString& id) {
    _registry.read(selectedWorkspaceIdProvider)->set(id);
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->push(RoutePaths::workspace(id));
}

void WorkspaceListScreen::openEditor() {
    auto* editor = new WorkspaceAddEditPage(_registry, std::nullopt);
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->pushPage(editor);
    else
        editor->deleteLater();
}

QWidget* WorkspaceListScreen::makeRow(const Row& row, QWidget* list) {
    if (!row.header.isEmpty()) {
        auto* label = new QLabel(list);
        label->setObjectName(QStringLiteral("sectionHeader"));
        label->setTextFormat(Qt::PlainText);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, row.text);
        label->setPalette(p);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        HeadingStyle::apply(label, row.header.toUpper(), QFont::AbsoluteSpacing, 1);
        // A section after another keeps its distance from the last tile above it.
        if (row.spaced)
            label->setContentsMargins(0, kSectionGap + 6, 0, 0);
        return label;
    }
    const QString id = row.id;
    return new WorkspaceTile(
        row.workspace, row.selected, Clock::current().now().toUTC(), row.text, [this, id] { open(id); },
        list);
}

WorkspaceListScreen::~WorkspaceListScreen() = default;

QList<WorkspaceTile*> WorkspaceListScreen::tiles() const {
    QList<WorkspaceTile*> out;
    if (!_scroll->isVisibleTo(this))
        return out;
    for (QWidget* row : _rows->rows()) {
        if (auto* tile = qobject_cast<WorkspaceTile*>(row))
            out << tile;
    }
    return out;
}

QStringList WorkspaceListScreen::sectionHeaders() const {
    QStringList out;
    for (const Row& row : _rows->items()) {
        if (!row.header.isEmpty())
            out << static_cast<QLabel*>(_rows->row(row.id))->text();
    }
    return out;
}

bool WorkspaceListScreen::isShowingProgress() const {
    return _progress->isVisibleTo(this);
}
