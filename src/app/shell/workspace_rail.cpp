/*
 * Builds a narrow column with a back button on top and, below it, either a turning busy mark while
 * the workspace list is empty or a scrolling list of tiles. The tiles are not updated in place:
 * each change of the list or of the selected workspace discards them and builds new ones, which is
 * why their icons are cached outside them. A tap on a tile sets the shared selection and then
 * pushes the workspace's route, while going back clears the selection and leaves the route.
 */
#include "app/shell/workspace_rail.h"

#include "app/shell/shell_environment.h"
#include "app/shell/shell_panel.h"
#include "core/router/app_router.h"
#include "core/router/navigation_rules.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/rail_glyphs.h"
#include "shared/widgets/tab_chain.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr QRgb selectedBar = 0xFFFFA000;
constexpr QRgb inactiveGlyph = 0xFF555E7A;

// The busy mark shown while the workspace list has not been read: an arc turning in place. It
// turns only while it is on screen.
class BusyMark final : public QWidget {
public:
    explicit BusyMark(QWidget* parent)
        : QWidget(parent)
        , _timer(new QTimer(this)) {
        setObjectName(QStringLiteral("workspaceRailBusy"));
        setFixedSize(28, 28);
        _timer->setInterval(50);
        _timer->setTimerType(Qt::CoarseTimer);
        connect(_timer, &QTimer::timeout, this, [this] {
            // Fifteen degrees every 50 ms makes a full turn in 24 ticks, or 1.2 seconds.
            _angle = (_angle + 15) % 360;
            update();
        });
    }

    bool isTurning() const { return _timer->isActive(); }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        _timer->start();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        _timer->stop();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(0xFF9B91F5), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign makes
        // the mark turn clockwise. The arc covers 270 degrees and leaves a quarter open; the inset
        // of 3 keeps the 3-wide pen inside the widget.
        p.drawArc(rect().adjusted(3, 3, -3, -3), -_angle * 16, 270 * 16);
    }

private:
    QTimer* _timer;
    int _angle = 0;
};

class BackButton final : public QWidget {
public:
    BackButton(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("workspaceRailBack"));
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        KeyActivation::install(this, [this] { _onTap(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The arrow points towards the start of the reading direction.
        if (layoutDirection() == Qt::RightToLeft) {
            // Maps x to width minus x. The glyph's box runs from 11 to 33 in a width of 44, so it
            // lands on itself and only the picture is mirrored.
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        // Its grey where that reads on the rail's tint over the page (3:1), else moved as far as it
        // must.
        QColor ground = palette().color(QPalette::Window);
        if (auto* rail = qobject_cast<ShellPanel*>(parentWidget()))
            ground = composited(rail->color(), ground);
        RailGlyphs::draw(p, RailGlyphs::Glyph::Back, QRectF(11, 11, 22, 22),
                         readableOn(ground, QColor::fromRgba(inactiveGlyph), 3.0));
    }
    // Acts on release, and only inside the button, so a press can be called off by dragging away.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// A tile's icon as drawn, once for the process: an emoji drawn as text is decoded again at every
// drawing, and the tiles are drawn again whenever a workspace opens or the list changes.
QPixmap tileIcon(const QString& icon, const QFont& font, const QColor& pen, int side,
                 qreal devicePixelRatio) {
    static QHash<QString, QPixmap> drawn;
    // The key holds everything that changes the picture: the text, the font, the colour, the side
    // and the screen's scale. A further input to the drawing must be added here too, or an
    // outdated picture would be returned.
    const QString key = icon + QLatin1Char('|') + font.key() + QLatin1Char('|') +
                        QString::number(pen.rgba(), 16) + QLatin1Char('|') + QString::number(side) +
                        QLatin1Char('@') + QString::number(devicePixelRatio);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    // Sized in device pixels but drawn in logical ones: a side of 40 at a ratio of 2 gives 80 by
    // 80 pixels, while the painter below still works from 0 to 40.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the cache and
        // returned.
        QPainter p(&pixmap);
        p.setFont(fittedFont(workspaceIconFont(font), icon, side - 6));
        p.setPen(pen);
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, icon);
    }
    // Bounded as the other pictures drawn once are: a font or scale changed often leaves old keys.
    if (drawn.size() > 256)
        drawn.clear();
    // The check comes before the insertion, so the cache peaks at 257 entries; the next new
    // picture then empties it and starts again at one. Pixmaps already returned share their data
    // and outlive the clearing.
    drawn.insert(key, pixmap);
    return pixmap;
}

// One workspace: a square in its colour with its icon; a long press opens its editor.
class RailWorkspaceTile final : public QWidget {
public:
    RailWorkspaceTile(const WorkspaceModel& workspace, bool selected, std::function<void()> onTap,
                      std::function<void()> onLongPress, QWidget* parent)
        : QWidget(parent)
        , _color(NavigationRules::workspaceColor(workspace.color))
        , _icon(workspaceIconText(workspace.icon))
        , _selected(selected)
        , _onTap(std::move(onTap))
        , _onLongPress(std::move(onLongPress)) {
        setObjectName(QStringLiteral("workspaceTile:") + workspace.id);
        setToolTip(workspace.name);
        setFixedSize(WorkspaceRail::width, 52);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(workspace.name);
        KeyActivation::install(
            this, [this] { _onTap(); }, [this] { _onLongPress(); });
        _hold.setSingleShot(true);
        _hold.setInterval(500);
        connect(&_hold, &QTimer::timeout, this, [this] {
            // Marks the press as used up before the callback runs, so that the release that
            // follows is not taken for a tap as well.
            _longPressed = true;
            _onLongPress();
        });
    }

    bool isSelected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_selected)
            p.fillRect(QRectF(0, 8, 4, height() - 16), QColor::fromRgba(selectedBar));
        // In a tile 64 wide and 52 high the square starts at (12, 6), clear of the selection bar,
        // which takes the first 4 units on the left from y 8 to 44.
        const QRectF square((width() - 40) / 2.0, (height() - 40) / 2.0, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(square, 10, 10);
        p.drawPixmap(square.topLeft(),
                     tileIcon(_icon, font(), textOnTint(_color), int(square.width()), devicePixelRatioF()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        _longPressed = false;
        _hold.start();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // A release counts as a tap only while the hold timer is still running: after 200 ms it is
        // a tap, after 600 ms the long press has already fired. A release with no press before it
        // finds the timer stopped and does nothing.
        const bool wasHeld = _longPressed || !_hold.isActive();
        _hold.stop();
        if (!wasHeld && rect().contains(e->position().toPoint()))
            _onTap();
    }

private:
    QColor _color;
    QString _icon;
    bool _selected;
    std::function<void()> _onTap;
    std::function<void()> _onLongPress;
    QTimer _hold;
    bool _longPressed = false;
};
} // namespace

WorkspaceRail::WorkspaceRail(AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : ShellPanel(parent)
    , _router(router)
    , _env(env) {
    setObjectName(QStringLiteral("workspaceRail"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* back = new BackButton([this] { goBackToWorkspaces(); }, this);
    _back = back;
    const auto nameBack = [this, back] {
        back->setAccessibleName(_env.text(QStringLiteral("tooltipBack")));
        back->setToolTip(back->accessibleName());
    };
    nameBack();
    // The button is the connection's context, so the renaming stops when the button is destroyed.
    connect(_env.textsChanged(), &HolderBase::changed, back, nameBack);
    column->addWidget(back, 0, Qt::AlignHCenter);

    _spinner = new BusyMark(this);
    column->addStretch(1);
    column->addWidget(_spinner, 0, Qt::AlignCenter);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    // The tiles take the focus and Tab scrolls to them: the list is no nameless stop of its own.
    _scroll->setFocusPolicy(Qt::NoFocus);
    // The rail's own colour shows through the list.
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                       "{ background: transparent; border: none; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    _tiles = new QVBoxLayout(list);
    _tiles->setContentsMargins(0, 0, 0, 0);
    _tiles->setSpacing(4);
    // This stretch stays the last item for good: it pushes the tiles to the top, and
    // rebuildTiles() counts on it when clearing and inserting.
    _tiles->addStretch(1);
    _scroll->setWidget(list);
    column->addWidget(_scroll, 1);
    column->addStretch(1);

    connect(_env.workspaces(), &HolderBase::changed, this, &WorkspaceRail::rebuildTiles);
    connect(_env.selectedWorkspaceId(), &HolderBase::changed, this, &WorkspaceRail::rebuildTiles);
    // Comes last because the rebuild uses the layout, the busy mark, the scroll area and the back
    // button, all of which must exist by then.
    rebuildTiles();
}

void WorkspaceRail::rebuildTiles() {
    const QList<WorkspaceModel>& workspaces = _env.workspaces()->state();
    const bool empty = workspaces.isEmpty();
    _spinner->setVisible(empty);
    _scroll->setVisible(!empty);
    // The stretches around the busy mark centre it; the list takes the height when shown.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The numbers are positions in the column as the constructor fills it: 0 back button, 1
    // stretch, 2 busy mark, 3 list, 4 stretch. Adding or moving an item there means changing them
    // here.
    column->setStretch(1, empty ? 1 : 0);
    column->setStretch(4, empty ? 1 : 0);

    // Takes from the front until only the closing stretch remains.
    while (_tiles->count() > 1) {
        QLayoutItem* item = _tiles->takeAt(0);
        // A tile's own tap changes the selection, which can lead here while that tile's handler is
        // still running and has yet to push the route with its captured id. The tile must
        // therefore not be destroyed on the spot.
        retire(item->widget());
        // takeAt() hands over the layout item, and deleting that does not delete the widget it
        // held.
        delete item;
    }
    const std::optional<QString> selected = _env.selectedWorkspaceId()->state();
    QList<QWidget*> tiles;
    for (qsizetype i = 0; i < workspaces.size(); ++i) {
        // Copied, because the callbacks run long after this loop, when the list may have changed.
        const QString id = workspaces.at(i).id;
        // With nothing selected the optional is empty and equals no id, so no tile is marked.
        auto* tile = new RailWorkspaceTile(
            workspaces.at(i), selected == id,
            [this, id] {
                _env.selectedWorkspaceId()->set(id);
                _router->push(RoutePaths::workspace(id));
            },
            [this, id] {
                if (RootNavigator* navigator = RootNavigator::of(this))
                    navigator->pushPage(_env.createWorkspaceEditor(id));
            },
            _scroll->widget());
        _tiles->insertWidget(static_cast<int>(i), tile);
        tiles << tile;
    }
    // Tab goes down the rail: back, then the tiles in order.
    chainTabOrder(_back, tiles);
}

void WorkspaceRail::goBackToWorkspaces() {
    // Kept as a callback so that the selection is cleared only when the move really happens; if
    // the user stays in an editor, the open workspace remains marked. With no earlier route to
    // pop, it goes to the workspace list directly.
    const auto leave = [this] {
        _env.selectedWorkspaceId()->set(std::nullopt);
        if (_router->canPop())
            _router->pop();
        else
            _router->go(RoutePaths::workspaces);
    };
    // An editor shown with unkept work is asked first, as for every other move away.
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->leavePagesThen(this, leave);
    else
        leave();
}
