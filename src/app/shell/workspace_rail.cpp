#include "app/shell/workspace_rail.h"

#include "app/shell/shell_environment.h"
#include "core/router/app_router.h"
#include "core/router/navigation_rules.h"
#include "core/router/ui/root_navigator.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/rail_glyphs.h"

#include <QMouseEvent>
#include <QPainter>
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
        , m_timer(new QTimer(this)) {
        setObjectName(QStringLiteral("workspaceRailBusy"));
        setFixedSize(28, 28);
        m_timer->setInterval(50);
        m_timer->setTimerType(Qt::CoarseTimer);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 15) % 360;
            update();
        });
    }

    bool isTurning() const { return m_timer->isActive(); }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        m_timer->start();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        m_timer->stop();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(0xFF9B91F5), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(rect().adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
    }

private:
    QTimer* m_timer;
    int m_angle = 0;
};

class BackButton final : public QWidget {
public:
    BackButton(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("workspaceRailBack"));
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        KeyActivation::install(this, [this] { m_onTap(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The arrow points towards the start of the reading direction.
        if (layoutDirection() == Qt::RightToLeft) {
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        RailGlyphs::draw(p, RailGlyphs::Glyph::Back, QRectF(11, 11, 22, 22), QColor::fromRgba(inactiveGlyph));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// One workspace: a square in its colour with its icon; a long press opens its editor.
class WorkspaceTile final : public QWidget {
public:
    WorkspaceTile(const WorkspaceModel& workspace, bool selected, std::function<void()> onTap,
                  std::function<void()> onLongPress, QWidget* parent)
        : QWidget(parent)
        , m_color(NavigationRules::workspaceColor(workspace.color))
        , m_icon(workspaceIconText(workspace.icon))
        , m_selected(selected)
        , m_onTap(std::move(onTap))
        , m_onLongPress(std::move(onLongPress)) {
        setObjectName(QStringLiteral("workspaceTile:") + workspace.id);
        setToolTip(workspace.name);
        setFixedSize(WorkspaceRail::width, 52);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(workspace.name);
        KeyActivation::install(
            this, [this] { m_onTap(); }, [this] { m_onLongPress(); });
        m_hold.setSingleShot(true);
        m_hold.setInterval(500);
        connect(&m_hold, &QTimer::timeout, this, [this] {
            m_longPressed = true;
            m_onLongPress();
        });
    }

    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected)
            p.fillRect(QRectF(0, 8, 4, height() - 16), QColor::fromRgba(selectedBar));
        const QRectF square((width() - 40) / 2.0, (height() - 40) / 2.0, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(square, 10, 10);
        QFont f = font();
        f.setPixelSize(18);
        p.setFont(fittedFont(f, m_icon, int(square.width()) - 6));
        p.setPen(Qt::white);
        p.drawText(square, Qt::AlignCenter, m_icon);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        m_longPressed = false;
        m_hold.start();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        const bool wasHeld = m_longPressed || !m_hold.isActive();
        m_hold.stop();
        if (!wasHeld && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    QColor m_color;
    QString m_icon;
    bool m_selected;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer m_hold;
    bool m_longPressed = false;
};
} // namespace

WorkspaceRail::WorkspaceRail(AppRouter* router, ShellEnvironment& env, QWidget* parent)
    : ShellPanel(parent)
    , m_router(router)
    , m_env(env) {
    setObjectName(QStringLiteral("workspaceRail"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* back = new BackButton([this] { goBackToWorkspaces(); }, this);
    const auto nameBack = [this, back] {
        back->setAccessibleName(m_env.text(QStringLiteral("tooltipBack")));
        back->setToolTip(back->accessibleName());
    };
    nameBack();
    connect(m_env.textsChanged(), &HolderBase::changed, back, nameBack);
    column->addWidget(back, 0, Qt::AlignHCenter);

    m_spinner = new BusyMark(this);
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The rail's own colour shows through the list.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                       "{ background: transparent; border: none; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    m_tiles = new QVBoxLayout(list);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(4);
    m_tiles->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
    column->addStretch(1);

    connect(m_env.workspaces(), &HolderBase::changed, this, &WorkspaceRail::rebuildTiles);
    connect(m_env.selectedWorkspaceId(), &HolderBase::changed, this, &WorkspaceRail::rebuildTiles);
    rebuildTiles();
}

void WorkspaceRail::rebuildTiles() {
    const QList<WorkspaceModel>& workspaces = m_env.workspaces()->state();
    const bool empty = workspaces.isEmpty();
    m_spinner->setVisible(empty);
    m_scroll->setVisible(!empty);
    // The stretches around the busy mark centre it; the list takes the height when shown.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setStretch(1, empty ? 1 : 0);
    column->setStretch(4, empty ? 1 : 0);

    while (m_tiles->count() > 1) {
        QLayoutItem* item = m_tiles->takeAt(0);
        retire(item->widget());
        delete item;
    }
    const std::optional<QString> selected = m_env.selectedWorkspaceId()->state();
    for (qsizetype i = 0; i < workspaces.size(); ++i) {
        const QString id = workspaces.at(i).id;
        auto* tile = new WorkspaceTile(
            workspaces.at(i), selected == id,
            [this, id] {
                m_env.selectedWorkspaceId()->set(id);
                m_router->push(RoutePaths::workspace(id));
            },
            [this, id] {
                if (RootNavigator* navigator = RootNavigator::of(this))
                    navigator->pushPage(m_env.createWorkspaceEditor(id));
            },
            m_scroll->widget());
        m_tiles->insertWidget(static_cast<int>(i), tile);
    }
}

void WorkspaceRail::goBackToWorkspaces() {
    m_env.selectedWorkspaceId()->set(std::nullopt);
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(RoutePaths::workspaces);
}
