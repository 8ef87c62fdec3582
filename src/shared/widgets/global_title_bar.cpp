/*
 * Draws the application's title bar and turns mouse input on it into window actions. The title
 * follows titleBarProvider: its changed signal leads to refreshTitle(), which copies the state
 * into the label. Button clicks, drags and double clicks go to the shared WindowControl, which
 * does the actual moving, resizing and closing. A drag takes two steps, joined by _pressedInTitle:
 * a press in the title area sets it, and the first move after that clears it and starts the drag.
 * Colours come in through setColors(), which adjusts text and glyphs to stand out from the bar.
 */
#include "shared/widgets/global_title_bar.h"

#include "core/platform/ui/qt_window_control.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

TitleBarWindowButton::TitleBarWindowButton(Icon icon, std::function<void()> onTap, bool isClose,
                                           const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _isClose(isClose) {
    setToolTip(tooltip);
    setCursor(Qt::ArrowCursor);
    // A click on a window button must not take the keyboard focus away from the page.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void TitleBarWindowButton::setGlyphColor(const QColor& color) {
    _glyph = color;
    update();
}

void TitleBarWindowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_isClose) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFFD32F2F));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
    // The close glyph is measured against its own red box, not the bar, so setGlyphColor() has no
    // visible effect on that button.
    QPen pen(_isClose ? readableOn(QColor::fromRgba(0xFFD32F2F), Qt::white, thinLineRatio) : _glyph, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(rect()).center();
    constexpr qreal h = 5.5; // half the glyph's side
    switch (_icon) {
    case Icon::Minimize:
        painter.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        break;
    case Icon::Maximize:
        // Drawn half a pixel inside the glyph's box on each side: 2 × 5.5 − 1 gives a square with
        // sides of 10.
        painter.drawRect(QRectF(c.x() - h + 0.5, c.y() - h + 0.5, 2 * h - 1, 2 * h - 1));
        break;
    case Icon::Close:
        painter.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
        painter.drawLine(QPointF(c.x() + h, c.y() - h), QPointF(c.x() - h, c.y() + h));
        break;
    }
}

GlobalTitleBar::GlobalTitleBar(Registry& registry, bool isDesktop, const QColor& backgroundColor,
                               const QColor& textColor, std::shared_ptr<WindowControl> window,
                               QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _isDesktop(isDesktop)
    , _background(backgroundColor)
    , _text(textColor)
    , _window(window ? std::move(window) : std::make_shared<QtWindowControl>(this))
    , _title(new ElidedLabel(QString(), 1, this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = _title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    _title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Long titles give way to the buttons instead of pushing them out, and end in "…".
    _title->setHeightMode(ElidedLabel::Height::AtLeastLines);
    // Lets presses on the text reach the bar itself, which handles dragging and double clicks.
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);
    // The title is the only stretching item, so it takes all the width the buttons leave and
    // pushes them to the end of the row.
    row->addWidget(_title, 1);
    if (_isDesktop) {
        auto control = _window;
        _buttons << new TitleBarWindowButton(
            TitleBarWindowButton::Icon::Minimize, [control] { control->minimize(); }, false, QString(), this);
        // Goes through toggleMaximized() and not straight to the control, because what the click
        // does depends on the window's state at that moment.
        _buttons << new TitleBarWindowButton(
            TitleBarWindowButton::Icon::Maximize, [this] { toggleMaximized(); }, false, QString(), this);
        _buttons << new TitleBarWindowButton(
            TitleBarWindowButton::Icon::Close, [control] { control->close(); }, true, QString(), this);
        for (TitleBarWindowButton* b : std::as_const(_buttons))
            row->addWidget(b);
        // Named in the interface language, and again when it changes.
        bindRetranslate(this, [this] {
            // The indices rely on the order in which the buttons were appended above; a new order
            // there must be followed here.
            const Translations& texts = t();
            _buttons.at(0)->setToolTip(texts.windowMinimize());
            _buttons.at(1)->setToolTip(texts.windowMaximize());
            _buttons.at(2)->setToolTip(texts.tooltipClose());
        });
    }
    // Called after the buttons are made, since it hands the glyph colour to those in _buttons.
    setColors(backgroundColor, textColor);
    connect(registry.read(titleBarProvider), &HolderBase::changed, this, &GlobalTitleBar::refreshTitle);
    // The signal reports only later changes, so the text already in the provider is fetched once
    // here.
    refreshTitle();
}

void GlobalTitleBar::setColors(const QColor& backgroundColor, const QColor& textColor) {
    _background = backgroundColor;
    _text = textColor;
    _title->setStyleSheet(
        QStringLiteral("color: %1;").arg(readableOn(backgroundColor, textColor).name(QColor::HexArgb)));
    // The buttons' light grey, as far as it stands out from the bar (on the bars of light
    // palettes it would disappear).
    const QColor glyph = readableOn(backgroundColor, QColor::fromRgba(0xFFE0E0E0), thinLineRatio);
    for (TitleBarWindowButton* button : std::as_const(_buttons))
        button->setGlyphColor(glyph);
    update();
}

QString GlobalTitleBar::title() const {
    return _title->fullText();
}

QRect GlobalTitleBar::titleArea() const {
    // Without buttons, as off the desktop, the whole bar is title area.
    if (_buttons.isEmpty())
        return rect();
    QRect buttons;
    for (const TitleBarWindowButton* button : _buttons)
        buttons |= button->geometry();
    // The buttons sit at the end of the reading direction: the right, or the left in
    // right-to-left languages. The title area is everything on the other side of them.
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(QPoint(buttons.right() + 1, 0), QPoint(width() - 1, height() - 1));
    // In a bar 600 wide, three 40-pixel buttons with gaps of 4 and a margin of 8 begin at 464, so
    // the title area covers x from 0 to 463.
    return QRect(0, 0, buttons.left(), height());
}

void GlobalTitleBar::toggleMaximized() {
    // Asks the window each time instead of keeping a flag, which would go stale when the window is
    // maximised by other means.
    if (_window->isMaximized())
        _window->restore();
    else
        _window->maximize();
}

void GlobalTitleBar::refreshTitle() {
    _title->setFullText(_registry.read(titleBarProvider)->state());
}

void GlobalTitleBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), _background);
}

void GlobalTitleBar::mousePressEvent(QMouseEvent* event) {
    // Assigned on each press, so a press on another button or outside the title area also drops an
    // earlier mark.
    _pressedInTitle =
        _isDesktop && event->button() == Qt::LeftButton && titleArea().contains(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void GlobalTitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (_pressedInTitle && (event->buttons() & Qt::LeftButton)) {
        // Cleared before the drag begins, so that further moves of the same press do not start it
        // again. A full-screen window is not dragged, and its press is used up too.
        _pressedInTitle = false;
        if (!_window->isFullScreen())
            _window->startDragging();
    }
    QWidget::mouseMoveEvent(event);
}

void GlobalTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // As on the system's own title bars, a double click maximises or restores.
    if (_isDesktop && event->button() == Qt::LeftButton &&
        titleArea().contains(event->position().toPoint()) && !_window->isFullScreen()) {
        // The press is spent, so a small move before the release does not drag the window that was
        // just maximised or restored.
        _pressedInTitle = false;
        toggleMaximized();
        event->accept();
        // Leaves before the base class, whose handler passes a double click on to
        // mousePressEvent() and would set _pressedInTitle again.
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void GlobalTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    _pressedInTitle = false;
    QWidget::mouseReleaseEvent(event);
}
