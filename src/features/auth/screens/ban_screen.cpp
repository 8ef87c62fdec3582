#include "features/auth/screens/ban_screen.h"

#include "core/providers/theme_provider.h"
#include "core/utils/spawn.h"
#include "features/settings/widgets/sign_out.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_text_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor kLightRed(0xEF, 0x9A, 0x9A);
const QColor kBackgroundFallback(0x31, 0x2E, 0x81);
const QColor kTextFallback(Qt::white);

// A lock outline drawn in light red.
QPixmap lockOutline(qreal dpr) {
    const int size = 72;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(kLightRed, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(14, 32, 44, 32), 6, 6);
    QPainterPath shackle;
    shackle.moveTo(24, 32);
    shackle.lineTo(24, 22);
    shackle.arcTo(QRectF(24, 8, 24, 28), 180, -180);
    shackle.lineTo(48, 32);
    painter.drawPath(shackle);
    painter.drawLine(QPointF(36, 44), QPointF(36, 52));
    return pixmap;
}

QString colorRule(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}
} // namespace

BanScreen::BanScreen(Registry& registry, std::optional<QString> reason, std::optional<QDateTime> end,
                     QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_reasonValue(std::move(reason))
    , m_endValue(std::move(end)) {
    setObjectName(QStringLiteral("BanScreen"));
    // A long reason can outgrow a small window: the notice then scrolls instead of cutting it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("banScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();

    m_icon = new QLabel(this);
    m_icon->setPixmap(lockOutline(devicePixelRatioF()));
    column->addWidget(m_icon, 0, Qt::AlignHCenter);

    m_title = new PlainTextLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(26);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);

    m_description = new PlainTextLabel(this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    column->addWidget(m_description);

    m_reasonBox = new QFrame(this);
    m_reasonBox->setObjectName(QStringLiteral("banReasonBox"));
    // Up to a comfortable line length, narrower in a narrow window; a long reason wraps inside
    // the box and the box grows to hold all of it.
    m_reasonBox->setMaximumWidth(520);
    m_reasonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* reasonColumn = new QVBoxLayout(m_reasonBox);
    reasonColumn->setContentsMargins(16, 12, 16, 12);
    m_reasonLabel = new PlainTextLabel(m_reasonBox);
    QFont bold = m_reasonLabel->font();
    bold.setWeight(QFont::DemiBold);
    m_reasonLabel->setFont(bold);
    m_reason = new PlainTextLabel(m_reasonValue.value_or(QString()), m_reasonBox);
    m_reason->setWordWrap(true);
    reasonColumn->addWidget(m_reasonLabel);
    reasonColumn->addWidget(m_reason);
    auto* reasonRow = new QHBoxLayout;
    reasonRow->addStretch(0);
    reasonRow->addWidget(m_reasonBox, 1);
    reasonRow->addStretch(0);
    column->addLayout(reasonRow);
    m_reasonBox->setVisible(m_reasonValue.has_value() && !m_reasonValue->isEmpty());

    m_endBlock = new QWidget(this);
    auto* endColumn = new QVBoxLayout(m_endBlock);
    endColumn->setContentsMargins(0, 0, 0, 0);
    m_endLabel = new PlainTextLabel(m_endBlock);
    m_endLabel->setAlignment(Qt::AlignCenter);
    m_end = new PlainTextLabel(m_endValue ? _formatDate(*m_endValue) : QString(), m_endBlock);
    m_end->setAlignment(Qt::AlignCenter);
    m_end->setFont(bold);
    endColumn->addWidget(m_endLabel);
    endColumn->addWidget(m_end);
    column->addWidget(m_endBlock);
    m_endBlock->setVisible(m_endValue.has_value());

    m_support = new PlainTextLabel(this);
    QFont small = m_support->font();
    small.setPixelSize(12);
    m_support->setFont(small);
    m_support->setAlignment(Qt::AlignCenter);
    m_support->setWordWrap(true);
    column->addWidget(m_support);

    // The notice is no dead end: the user can sign out (asked first when changes would be lost)
    // and sign in with another account.
    m_signOut = new QPushButton(this);
    m_signOut->setObjectName(QStringLiteral("banSignOut"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        spawn(signOut(m_registry, QPointer<QWidget>(this)), QStringLiteral("BanScreen.signOut"));
    });
    column->addWidget(m_signOut, 0, Qt::AlignHCenter);

    for (HolderBase* holder : {static_cast<HolderBase*>(registry.read(allPalettesProvider)),
                               static_cast<HolderBase*>(registry.read(currentPaletteIdProvider)),
                               static_cast<HolderBase*>(registry.read(themeDataProvider))})
        connect(holder, &HolderBase::changed, this, &BanScreen::applyColors);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    // The notice stands in place of every page, so the title bar names it, not the page behind.
    PageTitle::bind(registry, this, [] { return t().accountSuspended(); });
}

QString BanScreen::_formatDate(const QDateTime& value) {
    const QDateTime local = value.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1/%2/%3 at %4:%5")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

void BanScreen::retranslate() {
    const Translations& texts = t();
    m_title->setText(texts.accountSuspended());
    m_description->setText(texts.accountSuspendedDescription());
    m_reasonLabel->setText(texts.reasonLabel());
    m_endLabel->setText(texts.reinstatedOn());
    m_support->setText(texts.contactSupportMessage());
    m_signOut->setText(texts.logout());
}

void BanScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    m_background = palette.color(QStringLiteral("color-primary-700"), kBackgroundFallback);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), kTextFallback);
    QColor dimmed = text;
    dimmed.setAlphaF(0.6f);
    for (PlainTextLabel* label : {m_title, m_description, m_reasonLabel, m_reason, m_endLabel, m_end})
        label->setStyleSheet(colorRule(text));
    m_support->setStyleSheet(colorRule(dimmed));
    m_signOut->setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; border: 1px solid %2;"
                                            " border-radius: 18px; padding: 8px 20px; font-weight: 600; }"
                                            "QPushButton:focus { border: 2px solid %2; }")
                                 .arg(colorRule(text), text.name()));
    m_reasonBox->setStyleSheet(
        QStringLiteral("QFrame#banReasonBox { border: 1px solid %1; border-radius: 10px; }")
            .arg(kLightRed.name()));
    update();
}

void BanScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}
