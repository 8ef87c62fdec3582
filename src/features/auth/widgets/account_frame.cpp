#include "features/auth/widgets/account_frame.h"

#include "core/providers/theme_provider.h"
#include "features/auth/widgets/icon_rain.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/global_title_bar.h"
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

QString colorRule(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}
} // namespace

AccountFrame::AccountFrame(Registry& registry, const QString& iconAsset, const QString& iconStyle,
                           QWidget* parent)
    : QWidget(parent)
    , m_registry(registry) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar =
        new GlobalTitleBar(registry, isDesktopPlatform(), kCardFallback, kTextFallback, nullptr, this);
    column->addWidget(m_titleBar);

    // The backdrop and the card share one cell, the card on top.
    auto* area = new QWidget(this);
    // The window's own background under the falling icons.
    area->setAutoFillBackground(true);
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    m_rain = new IconRain(registry, 36, 0.4, IconRain::defaultIcons(), area);
    stack->addWidget(m_rain, 0, 0);

    m_scroll = new QScrollArea(area);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The backdrop shows through the scroll view.
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QWidget#accountCentre { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* centre = new QWidget(m_scroll);
    centre->setObjectName(QStringLiteral("accountCentre"));
    centre->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(centre);
    centring->setContentsMargins(16, 24, 16, 24);
    m_card = new QWidget(centre);
    m_card->setObjectName(QStringLiteral("accountCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setMaximumWidth(kCardMaxWidth);
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    centring->addStretch();
    auto* cardColumn = new QVBoxLayout;
    cardColumn->addStretch();
    cardColumn->addWidget(m_card);
    cardColumn->addStretch();
    centring->addLayout(cardColumn, 1);
    centring->addStretch();
    // The card grows up to its limit with the window; the side stretches take the rest.
    centring->setStretch(1, 100);
    m_scroll->setWidget(centre);
    stack->addWidget(m_scroll, 0, 0);
    column->addWidget(area, 1);

    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(28, 28, 28, 24);
    card->setSpacing(14);
    m_icon = new ThemedSvgIcon(registry, iconAsset, std::nullopt, std::nullopt, iconStyle, m_card);
    card->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new PlainTextLabel(m_card);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    card->addWidget(m_title);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    card->addLayout(m_rows);

    for (HolderBase* holder : {static_cast<HolderBase*>(registry.read(allPalettesProvider)),
                               static_cast<HolderBase*>(registry.read(currentPaletteIdProvider)),
                               static_cast<HolderBase*>(registry.read(themeDataProvider))})
        connect(holder, &HolderBase::changed, this, &AccountFrame::applyPalette);
    applyPalette();
}

QColor AccountFrame::color(const QString& token, const QColor& fallback) const {
    return currentViewPalette(m_registry).color(token, fallback);
}

QColor AccountFrame::textColor() const {
    return color(QStringLiteral("color-text-primary"), kTextFallback);
}

QColor AccountFrame::fieldColor() const {
    return color(QStringLiteral("color-primary-500"), kFieldFallback);
}

QColor AccountFrame::linkColor() const {
    return color(QStringLiteral("color-link"), kLinkFallback);
}

void AccountFrame::setTitle(const QString& title) {
    m_title->setText(title);
}

void AccountFrame::showFailure(const AccountView& view) {
    const bool show = view.status == AccountView::Status::error && view.errorMessage.has_value();
    if (show && !m_failure) {
        m_failure = new PlainTextLabel(m_card);
        m_failure->setObjectName(QStringLiteral("accountFailureLine"));
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        m_failure->setStyleSheet(colorRule(color(QStringLiteral("color-error"), kErrorFallback)));
        m_card->layout()->addWidget(m_failure);
    }
    if (m_failure) {
        m_failure->setText(show ? *view.errorMessage : QString());
        m_failure->setVisible(show);
    }
}

void AccountFrame::applyPalette() {
    const QColor card = color(QStringLiteral("color-primary-600"), kCardFallback);
    const QColor text = textColor();
    m_titleBar->setColors(card, text);
    m_card->setStyleSheet(QStringLiteral("QWidget#accountCard { background: %1; border-radius: 16px; }")
                              .arg(card.name(QColor::HexArgb)));
    m_title->setStyleSheet(colorRule(text));
    if (m_failure)
        m_failure->setStyleSheet(colorRule(color(QStringLiteral("color-error"), kErrorFallback)));
    Q_EMIT paletteChanged();
}

AccountPrimaryButton::AccountPrimaryButton(QWidget* parent)
    : QPushButton(parent)
    , m_spin(new QTimer(this)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spin->setInterval(30);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void AccountPrimaryButton::setLoading(bool loading) {
    m_loading = loading;
    setEnabled(!loading);
    if (loading)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void AccountPrimaryButton::setColors(const QColor& background, const QColor& text) {
    m_background = background;
    m_text = text;
    update();
}

void AccountPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_background;
    if (!isEnabled() && !m_loading)
        fill.setAlphaF(0.5f);
    else if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(110);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (hasFocus()) {
        painter.setPen(QPen(m_text, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
    if (m_loading) {
        const QRectF ring(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        QPen pen(m_text, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(ring, -m_angle * 16, 270 * 16);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(m_text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AccountLink::AccountLink(QWidget* parent)
    : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AccountLink::setColor(const QColor& color) {
    setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; border: none; padding: 0px; "
                                 "font-weight: 600; }"
                                 "QPushButton:focus { text-decoration: underline; }")
                      .arg(colorRule(color)));
}

AccountLinkRow::AccountLinkRow(QWidget* parent)
    : QWidget(parent)
    , m_text(new PlainTextLabel(this))
    , m_link(new AccountLink(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(m_text);
    row->addWidget(m_link);
    row->addStretch();
    connect(m_link, &QPushButton::clicked, this, &AccountLinkRow::activated);
}

void AccountLinkRow::setTexts(const QString& text, const QString& link) {
    m_text->setText(text);
    m_link->setText(link);
}

void AccountLinkRow::setColors(const QColor& text, const QColor& link) {
    m_text->setStyleSheet(colorRule(text));
    m_link->setColor(link);
}

AccountEyeToggle::AccountEyeToggle(Registry& registry, QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_icon = new ThemedSvgIcon(registry, iconAsset(), std::nullopt, std::nullopt,
                               QStringLiteral("auth_eye_toggle"), this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
    bindRetranslate(this, [this] { nameAfterState(); });
}

void AccountEyeToggle::nameAfterState() {
    // Named after what a press does, as screen readers read a toggle button.
    const QString name = m_hidden ? t().showPassword() : t().hidePassword();
    setAccessibleName(name);
    setToolTip(name);
}

QString AccountEyeToggle::iconAsset() const {
    return m_hidden ? QStringLiteral("assets/icons/ui-multi/icon-eye-close.svg")
                    : QStringLiteral("assets/icons/ui-multi/icon-eye-open.svg");
}

void AccountEyeToggle::setTextHidden(bool hidden) {
    m_hidden = hidden;
    m_icon->setAssetPath(iconAsset());
    nameAfterState();
}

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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

AccountCheckBox::AccountCheckBox(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void AccountCheckBox::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize AccountCheckBox::sizeHint() const {
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
    return QSize(28 + textWidth, 28);
}

void AccountCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box(rtl ? width() - 23.0 : 3.0, height() / 2.0 - 10, 20, 20);
    painter.setPen(QPen(m_color, hasFocus() ? 2.5 : 1.8));
    painter.setBrush(isChecked() ? m_color : Qt::transparent);
    painter.drawRoundedRect(box, 4, 4);
    if (isChecked()) {
        QPen tick(QColor(m_color.lightnessF() > 0.5 ? Qt::black : Qt::white), 2.2);
        tick.setCapStyle(Qt::RoundCap);
        painter.setPen(tick);
        QPainterPath path;
        path.moveTo(box.left() + 5, box.center().y());
        path.lineTo(box.left() + 9, box.bottom() - 5);
        path.lineTo(box.right() - 4, box.top() + 5);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    if (!text().isEmpty()) {
        painter.setPen(m_color);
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

ValidationMessageSink accountMessageSink(QWidget* anchor) {
    QPointer<QWidget> guard(anchor);
    return [guard](const QString&, const QString& text, int durationMs, const QString& messageType) {
        if (!guard)
            return;
        SnackBar::hideCurrent(guard);
        SnackBar::show(guard, text,
                       messageType == QStringLiteral("error") ? kSinkErrorColor : kSinkOtherColor,
                       durationMs > 0 ? durationMs : ValidatorManager::kDefaultDurationMs);
    };
}
