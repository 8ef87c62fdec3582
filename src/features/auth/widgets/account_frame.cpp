/*
 * Provides the common frame of the account screens and the small controls placed in it.
 * AccountFrame stacks a scrollable card over an animated backdrop and derives its colours from the
 * current palette. When the palette changes it recolours its own parts, then emits
 * paletteChanged() so that the owning screen can recolour the rows it added. The button, check box
 * and password eye handle painting or keys themselves and are told their state or colours by their
 * owner. accountMessageSink() turns validator messages into snack bars over a given widget.
 */
#include "features/auth/widgets/account_frame.h"

#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "features/auth/widgets/icon_rain.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/global_title_bar.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// These stand in when the palette lacks a token. The title bar is also built with two of them and
// gets its real colours from applyPalette() at the end of the constructor.
const QColor kCardFallback(0x43, 0x38, 0xCA);
const QColor kFieldFallback(0x5B, 0x4E, 0xE8);
const QColor kTextFallback(0xFF, 0xFF, 0xFF);
const QColor kLinkFallback(0x93, 0xC5, 0xFD);
const QColor kErrorFallback(Qt::red);

bool isDesktopPlatform() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

} // namespace

AccountFrame::AccountFrame(Registry& registry, const QString& iconAsset, const QString& iconStyle,
                           QWidget* parent)
    : QWidget(parent)
    , _registry(registry) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _titleBar =
        new GlobalTitleBar(registry, isDesktopPlatform(), kCardFallback, kTextFallback, nullptr, this);
    column->addWidget(_titleBar);

    // The backdrop and the card share one cell, the card on top.
    auto* area = new QWidget(this);
    // The window's own background under the falling icons.
    area->setAutoFillBackground(true);
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    _rain = new IconRain(registry, 36, 0.4, IconRain::defaultIcons(), area);
    stack->addWidget(_rain, 0, 0);

    // Created after the rain, and siblings created later are stacked higher, so the card stays
    // above the icons. Swapping the two would draw the icons over the card.
    _scroll = new QScrollArea(area);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget grow to the size of the viewport. Without it the stretches around the
    // card would have no spare room to centre it with.
    _scroll->setWidgetResizable(true);
    // The backdrop shows through the scroll view.
    _scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QWidget#accountCentre { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    stopTabOnlyWhenScrolling(_scroll);
    auto* centre = new QWidget(_scroll);
    // Must match the name in the style sheet above, or this widget loses its transparent
    // background rule.
    centre->setObjectName(QStringLiteral("accountCentre"));
    centre->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(centre);
    centring->setContentsMargins(16, 24, 16, 24);
    _card = new QWidget(centre);
    _card->setObjectName(QStringLiteral("accountCard"));
    // Makes the card paint the background that applyPalette() sets in its style sheet.
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setMaximumWidth(kCardMaxWidth);
    // Maximum keeps the card no taller than its content asks for; the stretches above and below
    // take the rest and centre it.
    _card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    centring->addStretch();
    auto* cardColumn = new QVBoxLayout;
    cardColumn->addStretch();
    cardColumn->addWidget(_card);
    cardColumn->addStretch();
    centring->addLayout(cardColumn, 1);
    centring->addStretch();
    // The card grows up to its limit with the window; the side stretches take the rest.
    centring->setStretch(1, 100);
    _scroll->setWidget(centre);
    stack->addWidget(_scroll, 0, 0);
    column->addWidget(area, 1);

    auto* card = new QVBoxLayout(_card);
    card->setContentsMargins(28, 28, 28, 24);
    card->setSpacing(14);
    _icon = new ThemedSvgIcon(registry, iconAsset, std::nullopt, std::nullopt, iconStyle, _card);
    card->addWidget(_icon, 0, Qt::AlignHCenter);
    _title = new PlainTextLabel(_card);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::Bold);
    _title->setFont(titleFont);
    card->addWidget(_title);
    _rows = new QVBoxLayout;
    _rows->setSpacing(12);
    card->addLayout(_rows);

    // Each of these three can change the resulting colours, so all lead to the same refresh. The
    // casts give the list one element type.
    for (HolderBase* holder : {static_cast<HolderBase*>(registry.read(allPalettesProvider)),
                               static_cast<HolderBase*>(registry.read(currentPaletteIdProvider)),
                               static_cast<HolderBase*>(registry.read(themeDataProvider))})
        connect(holder, &HolderBase::changed, this, &AccountFrame::applyPalette);
    // No screen can be connected to paletteChanged() yet, so this first signal goes unheard and
    // each screen colours its own rows once when it is built.
    applyPalette();
}

QColor AccountFrame::color(const QString& token, const QColor& fallback) const {
    return currentViewPalette(_registry).color(token, fallback);
}

QColor AccountFrame::cardColor() const {
    return color(QStringLiteral("color-primary-600"), kCardFallback);
}

// Depends on the card colour as well as on the text token, so a change of either one can alter the
// result.
QColor AccountFrame::textColor() const {
    return readableOn(cardColor(), color(QStringLiteral("color-text-primary"), kTextFallback));
}

// Returned as the palette gives it, without readableOn(), because it fills an area and is not
// drawn as text on the card.
QColor AccountFrame::fieldColor() const {
    return color(QStringLiteral("color-primary-500"), kFieldFallback);
}

QColor AccountFrame::linkColor() const {
    return readableOn(cardColor(), color(QStringLiteral("color-link"), kLinkFallback));
}

QColor AccountFrame::errorColor() const {
    return readableOn(cardColor(), color(QStringLiteral("color-error"), kErrorFallback));
}

void AccountFrame::setTitle(const QString& title) {
    _title->setText(title);
    // The card scrolls with the keys in a small window: named for a screen reader.
    _scroll->setAccessibleName(title);
}

void AccountFrame::showFailure(const AccountView& view) {
    // An error without a message counts as nothing to show. A line made earlier is then emptied
    // and hidden, and is used again for the next message.
    const bool show = view.status == AccountView::Status::error && view.errorMessage.has_value();
    if (show && !_failure) {
        _failure = new PlainTextLabel(_card);
        _failure->setObjectName(QStringLiteral("accountFailureLine"));
        _failure->setAlignment(Qt::AlignCenter);
        _failure->setWordWrap(true);
        // applyPalette() colours the line only if it exists, so a new one has to take the current
        // error colour here.
        _failure->setStyleSheet(cssTextColorRule(errorColor()));
        // Appended to the card's own layout, after the rows layout, so it stays last even if the
        // screen adds more rows later.
        _card->layout()->addWidget(_failure);
    }
    if (_failure) {
        _failure->setText(show ? *view.errorMessage : QString());
        _failure->setVisible(show);
    }
}

void AccountFrame::applyPalette() {
    const QColor card = cardColor();
    const QColor text = textColor();
    _titleBar->setColors(card, text);
    // The selector names the card by its object name, so the background and the rounded corners do
    // not spread to the widgets inside it.
    _card->setStyleSheet(QStringLiteral("QWidget#accountCard { background: %1; border-radius: 16px; }")
                             .arg(card.name(QColor::HexArgb)));
    _title->setStyleSheet(cssTextColorRule(text));
    if (_failure)
        _failure->setStyleSheet(cssTextColorRule(errorColor()));
    // Sent last, when the frame already wears the new colours; the screens then read them through
    // the colour getters.
    Q_EMIT paletteChanged();
}

AccountPrimaryButton::AccountPrimaryButton(QWidget* parent)
    : QPushButton(parent)
    , _spin(new QTimer(this)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _spin->setInterval(30);
    connect(_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 30 ms makes a full turn in 30 steps, about 0.9 seconds. The modulo
        // keeps the angle between 0 and 348.
        _angle = (_angle + 12) % 360;
        update();
    });
}

// Sets the flag and the enabled state together. paintEvent() needs both to tell a busy button from
// one that is merely disabled, and the screens ask isLoading() before they send. The timer runs
// only while loading, so an idle button is not repainted.
void AccountPrimaryButton::setLoading(bool loading) {
    _loading = loading;
    setEnabled(!loading);
    if (loading)
        _spin->start();
    else
        _spin->stop();
    update();
}

void AccountPrimaryButton::setColors(const QColor& background, const QColor& text) {
    _background = background;
    _text = text;
    update();
}

void AccountPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = _background;
    // A button that is disabled because it is loading keeps its full colour; one disabled for
    // another reason is drawn half transparent.
    if (!isEnabled() && !_loading)
        fill.setAlphaF(0.5f);
    else if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(110);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The half-pixel inset keeps the antialiased edge inside the widget, where it is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (hasFocus()) {
        painter.setPen(QPen(_text, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
    if (_loading) {
        // A square of 22 centred in the button: at 300 by 48 its corner lies at (139, 13).
        const QRectF ring(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        QPen pen(_text, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // drawArc() counts in sixteenths of a degree and runs anticlockwise, so the negative start
        // makes the ring turn clockwise: an angle of 12 gives -192. The span of 270 degrees leaves
        // a quarter open, which makes the turning visible.
        painter.drawArc(ring, -_angle * 16, 270 * 16);
        // Leaves before the label is drawn, so the ring takes its place.
        return;
    }
    QFont font = this->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    // Measured against the fill just painted, which hovering or pressing may have made lighter or
    // darker than the set background.
    painter.setPen(readableOn(fill, _text));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AccountLink::AccountLink(QWidget* parent)
    : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Keeps the link from acting as a dialog's default button when it has the focus.
    setAutoDefault(false);
    // Holds the link at its hinted size, so the area that takes clicks does not stretch along the
    // row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// setStyleSheet() replaces the whole sheet, so the fixed rules are repeated with every colour. The
// colour rule is followed directly by another declaration and so has to end with its own
// semicolon.
void AccountLink::setColor(const QColor& color) {
    setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; border: none; padding: 0px; "
                                 "font-weight: 600; }"
                                 "QPushButton:focus { text-decoration: underline; }")
                      .arg(cssTextColorRule(color)));
}

AccountLinkRow::AccountLinkRow(QWidget* parent)
    : QWidget(parent)
    , _text(new PlainTextLabel(this))
    , _link(new AccountLink(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(_text);
    row->addWidget(_link);
    row->addStretch();
    // Passes the inner link's click on as the row's own signal, so owners need not connect to the
    // link itself.
    connect(_link, &QPushButton::clicked, this, &AccountLinkRow::activated);
}

void AccountLinkRow::setTexts(const QString& text, const QString& link) {
    _text->setText(text);
    _link->setText(link);
}

void AccountLinkRow::setColors(const QColor& text, const QColor& link) {
    _text->setStyleSheet(cssTextColorRule(text));
    _link->setColor(link);
}

AccountEyeToggle::AccountEyeToggle(Registry& registry, QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // iconAsset() can be called here because _hidden already has its initial value of true, so the
    // toggle starts with the closed eye.
    _icon = new ThemedSvgIcon(registry, iconAsset(), std::nullopt, std::nullopt,
                              QStringLiteral("auth_eye_toggle"), this);
    // The icon covers part of the button; letting mouse events through it makes a click there
    // count as a click on the button.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_icon, 0, Qt::AlignCenter);
    bindRetranslate(this, [this] { nameAfterState(); });
}

// Called on a change of language and on a change of state, as the name depends on both.
void AccountEyeToggle::nameAfterState() {
    // Named after what a press does, as screen readers read a toggle button.
    const QString name = _hidden ? t().showPassword() : t().hidePassword();
    setAccessibleName(name);
    setToolTip(name);
}

QString AccountEyeToggle::iconAsset() const {
    return _hidden ? QStringLiteral("assets/icons/ui-multi/icon-eye-close.svg")
                   : QStringLiteral("assets/icons/ui-multi/icon-eye-open.svg");
}

// The flag must be set first, since iconAsset() and nameAfterState() both read it. This changes
// only the toggle; the owner has to apply the state to its text field.
void AccountEyeToggle::setTextHidden(bool hidden) {
    _hidden = hidden;
    _icon->setAssetPath(iconAsset());
    nameAfterState();
}

// The child icon draws itself, so only the focus ring is left to paint here.
void AccountEyeToggle::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = palette().color(QPalette::WindowText);
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 1.5));
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
}

void AccountEyeToggle::keyPressEvent(QKeyEvent* event) {
    // Enter is turned into a click here; other keys, Space among them, go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

AccountCheckBox::AccountCheckBox(QWidget* parent)
    : QAbstractButton(parent) {
    // Makes click() flip the checked state, which both the mouse and the key handling below rely
    // on.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void AccountCheckBox::setColor(const QColor& color) {
    _color = color;
    update();
}

QSize AccountCheckBox::sizeHint() const {
    // The extra 8 covers the gap before the text, which starts at 31. For a text 50 wide the hint
    // is 28 + 58 = 86, which leaves the text 86 - 31 = 55. Without a text the hint is 28 by 28.
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
    return QSize(28 + textWidth, 28);
}

void AccountCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The square keeps 3 pixels from the leading edge. In a widget 28 wide it spans 3 to 23 from
    // left to right, and 5 to 25 when mirrored.
    const QRectF box(rtl ? width() - 23.0 : 3.0, height() / 2.0 - 10, 20, 20);
    // Keyboard focus shows as a thicker outline; there is no separate focus ring.
    painter.setPen(QPen(_color, hasFocus() ? 2.5 : 1.8));
    painter.setBrush(isChecked() ? _color : Qt::transparent);
    painter.drawRoundedRect(box, 4, 4);
    if (isChecked()) {
        // The ticked square is filled with _color, so the tick needs a colour chosen against that
        // fill.
        QPen tick(textOnTint(_color), 2.2);
        tick.setCapStyle(Qt::RoundCap);
        painter.setPen(tick);
        QPainterPath path;
        // With the square's corner at (3, 4) the tick runs from (8, 14) down to (12, 19) and up to
        // (19, 9). Its shape is not mirrored for right-to-left layouts.
        path.moveTo(box.left() + 5, box.center().y());
        path.lineTo(box.left() + 9, box.bottom() - 5);
        path.lineTo(box.right() - 4, box.top() + 5);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    if (!text().isEmpty()) {
        painter.setPen(_color);
        // Leaves 31 pixels free on the side of the square: its 3-pixel margin, its 20-pixel side
        // and a gap of 8.
        const QRectF textRect =
            rtl ? QRectF(0, 0, width() - 31.0, height()) : QRectF(31, 0, width() - 31.0, height());
        painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
}

void AccountCheckBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The returned function may outlive the widget it was made for, so it holds a QPointer, which
// turns null when that widget is destroyed; a message arriving after that is dropped.
ValidationMessageSink accountMessageSink(QWidget* anchor) {
    QPointer<QWidget> guard(anchor);
    return [guard](const QString&, const QString& text, int durationMs, const QString& messageType) {
        if (!guard)
            return;
        SnackBar::hideCurrent(guard);
        // Any type other than "error" gets the second colour, and a duration of zero or less is
        // replaced by the validator manager's default.
        SnackBar::show(guard, text,
                       messageType == QStringLiteral("error") ? kSinkErrorColor : kSinkOtherColor,
                       durationMs > 0 ? durationMs : ValidatorManager::kDefaultDurationMs);
    };
}
