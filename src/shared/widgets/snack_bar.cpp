/*
 * Keeps one reusable message bar per window and positions it by hand, outside any layout of that
 * window. The static show methods find or create the bar, set which edge it keeps to, and pass
 * through present, which resets the previous message, places the bar and starts its timer. An
 * action is added after present, since present clears it. The action button is a sibling of the
 * bar rather than its child, so placing and hiding must be carried over to it. An event filter on
 * the window, and on a sheet when there is one, keeps the position up to date.
 */
#include "shared/widgets/snack_bar.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/plain_text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
const char* const kObjectName = "tolvaneSnackBar";
}

// The window must not be null: it is the parent of both the bar and the button, and its events are
// watched.
SnackBar::SnackBar(QWidget* window)
    : QWidget(window)
    , _label(new PlainTextLabel(this))
    , _action(new QPushButton(window))
    , _timer(new QTimer(this)) {
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_StyledBackground, false);
    // The message takes no clicks: a control under it ("+", a card) stays usable while it shows.
    // Its action button is a child of the window laid over it, so that one alone takes them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->setWordWrap(true);
    _action->setObjectName(QStringLiteral("snackAction"));
    _action->setFlat(true);
    _action->setCursor(Qt::PointingHandCursor);
    _action->hide();
    connect(_action, &QPushButton::clicked, this, &SnackBar::runAction);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(_label);
    _actionRoom = new QWidget(this);
    _actionRoom->hide();
    layout->addWidget(_actionRoom);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

SnackBar* SnackBar::current(QWidget* anyWidget) {
    if (!anyWidget)
        return nullptr;
    // Only direct children are searched, because a sheet opened from this window can hold a bar of
    // the same name, which a deep search could return instead.
    auto* bar =
        anyWidget->window()->findChild<SnackBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible() ? bar : nullptr;
}

SnackBar* SnackBar::of(QWidget* window) {
    auto* bar = window->findChild<SnackBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    return bar ? bar : new SnackBar(window);
}

SnackBar* SnackBar::show(QWidget* anyWidget, const QString& text, const QColor& color, int durationMs) {
    if (!anyWidget)
        return nullptr;
    SnackBar* bar = of(anyWidget->window());
    // The bar is reused, so the edge and sheet left by an earlier showAbove have to be cleared
    // before placing.
    bar->_edge = Edge::Bottom;
    bar->_above = nullptr;
    bar->present(text, color, durationMs);
    return bar;
}

SnackBar* SnackBar::showAbove(QWidget* sheet, const QString& text, const QColor& color, int durationMs) {
    if (!sheet)
        return nullptr;
    sheet = sheet->window();
    // A sheet without a parent has no window to show the message in, so it goes straight to the
    // bar at its own top.
    QWidget* host = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    if (host) {
        SnackBar* bar = of(host);
        if (bar->_above != sheet)
            sheet->installEventFilter(bar);
        bar->_edge = Edge::Bottom;
        bar->_above = sheet;
        bar->present(text, color, durationMs);
        // A negative y means the bar would stick out above the window. With the sheet's top at 40
        // and a bar 44 high, the bar's bottom is 32 and its y is -12, so this bar is hidden and
        // the sheet's own is used.
        if (bar->y() >= 0)
            return bar;
        bar->_timer->stop();
        bar->hide();
    }
    SnackBar* bar = of(sheet);
    bar->_edge = Edge::Top;
    bar->_above = nullptr;
    bar->present(text, color, durationMs);
    return bar;
}

SnackBar* SnackBar::showWithAction(QWidget* anyWidget, const QString& text, const QString& actionText,
                                   std::function<void()> action, const QColor& color, int durationMs) {
    SnackBar* bar = show(anyWidget, text, color, durationMs);
    if (!bar)
        return nullptr;
    // This has to follow show, whose call to present drops any action. The bar is placed again
    // because the button's room narrows the label, which may then wrap onto more lines.
    bar->_onAction = std::move(action);
    bar->_action->setText(actionText);
    bar->_action->setAccessibleName(actionText);
    bar->_actionRoom->show();
    bar->place();
    bar->_action->show();
    bar->_action->raise();
    return bar;
}

QPushButton* SnackBar::actionButton() const {
    return isVisible() && _action->isVisible() ? _action : nullptr;
}

void SnackBar::runAction() {
    // The action is taken out before anything else, so it cannot run twice, and an action that
    // shows a new message does not replace the function while it is running.
    std::function<void()> action = std::exchange(_onAction, nullptr);
    _timer->stop();
    hide();
    if (action)
        action();
}

void SnackBar::hideCurrent(QWidget* anyWidget) {
    if (SnackBar* bar = current(anyWidget)) {
        bar->_timer->stop();
        bar->hide();
    }
}

QString SnackBar::text() const {
    return _label->text();
}

// Clears the old action along with the old text, so that a button from an earlier message cannot
// act under a later one.
void SnackBar::present(const QString& text, const QColor& color, int durationMs) {
    _color = color;
    _label->setText(text);
    _onAction = nullptr;
    _action->hide();
    _actionRoom->hide();
    // White on a dark bar, a near-black on a light one.
    const bool darkBackground = textOnTint(color) == QColor(Qt::white);
    const QString ink =
        readableOn(color, darkBackground ? QColor(Qt::white) : QColor(0x1A, 0x1A, 0x1A)).name();
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    _action->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none; background: "
                       "transparent; padding: 4px 8px; text-decoration: underline; }"
                       "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }")
            .arg(ink));
    place();
    // The class's static show hides the inherited one, so the base method is named in full.
    QWidget::show();
    raise();
    update();
    // Starting a running timer begins it anew, giving a replacing message its full time. Zero or a
    // negative duration becomes 1 ms.
    _timer->start(qMax(1, durationMs));
}

// Fixes the label's width first, since the height of wrapped text depends on it, then takes the
// bar's height from the layout. In a window 400 wide the bar is 368 and the label 336; a button 60
// wide takes 68 with its gap and leaves the label 268.
void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int width = qMin(560, window->width() - 32);
    const int actionWidth = _actionRoom->isVisibleTo(this) ? _action->sizeHint().width() + 8 : 0;
    _actionRoom->setFixedSize(_action->sizeHint());
    _label->setFixedWidth(qMax(40, width - 32 - actionWidth));
    adjustSize();
    resize(width, sizeHint().height());
    const int x = (window->width() - this->width()) / 2;
    if (_edge == Edge::Top) {
        move(x, 8);
        return;
    }
    int bottom = window->height() - 24;
    // The sheet is another window, so its top is converted through global coordinates. In a window
    // 800 high the bar's bottom is at 776; a sheet starting at 500 lifts it to 492.
    if (_above && _above->isVisible())
        bottom = qMin(bottom, window->mapFromGlobal(_above->mapToGlobal(QPoint(0, 0))).y() - 8);
    move(x, bottom - height());
    placeAction();
}

// The button lives in the window's coordinates, so the spot worked out inside the bar is mapped to
// the parent. In right-to-left layouts the end of the bar is its left side.
void SnackBar::placeAction() {
    if (!_actionRoom->isVisibleTo(this))
        return;
    // At the end of the bar, where its layout keeps the room (worked out here: a hidden bar's
    // layout has not run yet).
    const QMargins margins = layout()->contentsMargins();
    const QSize size = _action->sizeHint();
    const int x =
        layoutDirection() == Qt::RightToLeft ? margins.left() : width() - margins.right() - size.width();
    _action->setGeometry(QRect(mapToParent(QPoint(x, (height() - size.height()) / 2)), size));
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                       event->type() == QEvent::Hide || event->type() == QEvent::Show;
    // The filter stays on sheets used earlier, so the sender is compared with the current sheet.
    // Showing and hiding count too, because a hidden sheet no longer limits the bar.
    if (moved && isVisible() && (watched == parentWidget() || (_above && watched == _above.data())))
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::hideEvent(QHideEvent* event) {
    // Hiding the bar does not hide a sibling, so the button is hidden here, whichever way the bar
    // goes away.
    _action->hide();
    QWidget::hideEvent(event);
}

void SnackBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAction();
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow is painted first and reaches the bottom edge; the bar covers it except for the
    // last 2 pixels.
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 8, 8);
    painter.setBrush(_color);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 8, 8);
}
