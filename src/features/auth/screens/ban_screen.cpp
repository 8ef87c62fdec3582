/*
 * Shows a suspended user a scrolling notice with a lock, a title, an optional reason, an optional
 * end date and a sign-out button. The constructor builds all the widgets and fills in the reason
 * and the date, which stay as they are from then on. retranslate() writes the other texts, and
 * applyColors() styles the widgets, at the end of the constructor and again whenever one of three
 * palette and theme holders changes. Both write to widgets without checking for null, so they may
 * run only once all of them exist. applyColors() also stores the background colour that
 * paintEvent() fills with.
 */
#include "features/auth/screens/ban_screen.h"

#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/settings/widgets/sign_out.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/plain_text_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The lock starts from this red and is adjusted to the background in applyColors(); the border of
// the reason box uses it unchanged.
const QColor kLightRed(0xEF, 0x9A, 0x9A);
const QColor kBackgroundFallback(0x31, 0x2E, 0x81);
const QColor kBanTextFallback(Qt::white);

// A lock outline drawn in `ink` (a light red).
QPixmap lockOutline(qreal dpr, const QColor& ink) {
    const int size = 72;
    // The pixmap holds size times dpr real pixels, 144 by 144 at a ratio of 2. Setting the ratio
    // on it lets all the drawing below keep to the 72-unit grid.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined content, so it is cleared before the painter draws on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The body spans x 14 to 58 and the shackle's legs stand at x 24 and 48, so both are centred
    // on x 36, as is the keyhole line.
    painter.drawRoundedRect(QRectF(14, 32, 44, 32), 6, 6);
    QPainterPath shackle;
    shackle.moveTo(24, 32);
    shackle.lineTo(24, 22);
    // The arc's box is centred on (36, 22), so 180 degrees is (24, 22), where the left leg ended.
    // The negative sweep runs clockwise over the top at y 8 and ends at (48, 22), where the right
    // leg begins.
    shackle.arcTo(QRectF(24, 8, 24, 28), 180, -180);
    shackle.lineTo(48, 32);
    painter.drawPath(shackle);
    painter.drawLine(QPointF(36, 44), QPointF(36, 52));
    return pixmap;
}

} // namespace

// The reason and the end are read only in this constructor, so different values need a new
// BanScreen.
BanScreen::BanScreen(Registry& registry, std::optional<QString> reason, std::optional<QDateTime> end,
                     QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _reasonValue(std::move(reason))
    , _endValue(std::move(end)) {
    setObjectName(QStringLiteral("BanScreen"));
    // A long reason can outgrow a small window: the notice then scrolls instead of cutting it.
    auto* scroll = new QScrollArea(this);
    _scroll = scroll;
    scroll->setObjectName(QStringLiteral("banScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which makes the long labels wrap, and at least its
    // height, which gives the stretches above and below the column room to centre it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    stopTabOnlyWhenScrolling(scroll);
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

    // The widgets start with this screen as parent, but adding them to a layout that belongs to
    // `content` moves them there, so they scroll with it.
    _icon = new QLabel(this);
    _icon->setPixmap(lockOutline(devicePixelRatioF(), kLightRed));
    column->addWidget(_icon, 0, Qt::AlignHCenter);

    _title = new PlainTextLabel(this);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(26);
    titleFont.setWeight(QFont::Bold);
    _title->setFont(titleFont);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);

    _description = new PlainTextLabel(this);
    _description->setAlignment(Qt::AlignCenter);
    _description->setWordWrap(true);
    column->addWidget(_description);

    _reasonBox = new QFrame(this);
    _reasonBox->setObjectName(QStringLiteral("banReasonBox"));
    // Up to a comfortable line length, narrower in a narrow window; a long reason wraps inside
    // the box and the box grows to hold all of it.
    _reasonBox->setMaximumWidth(520);
    _reasonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* reasonColumn = new QVBoxLayout(_reasonBox);
    reasonColumn->setContentsMargins(16, 12, 16, 12);
    _reasonLabel = new PlainTextLabel(_reasonBox);
    QFont bold = _reasonLabel->font();
    bold.setWeight(QFont::DemiBold);
    _reasonLabel->setFont(bold);
    _reason = new PlainTextLabel(_reasonValue.value_or(QString()), _reasonBox);
    _reason->setWordWrap(true);
    reasonColumn->addWidget(_reasonLabel);
    reasonColumn->addWidget(_reason);
    auto* reasonRow = new QHBoxLayout;
    reasonRow->addStretch(0);
    // The box has the only non-zero stretch, so it takes the row's width up to its maximum. What
    // is left goes to the side stretches and centres it: a row 700 wide leaves 90 on each side.
    reasonRow->addWidget(_reasonBox, 1);
    reasonRow->addStretch(0);
    column->addLayout(reasonRow);
    // An empty reason counts as none, since it would otherwise show as a frame with only a heading
    // in it.
    _reasonBox->setVisible(_reasonValue.has_value() && !_reasonValue->isEmpty());

    _endBlock = new QWidget(this);
    auto* endColumn = new QVBoxLayout(_endBlock);
    endColumn->setContentsMargins(0, 0, 0, 0);
    _endLabel = new PlainTextLabel(_endBlock);
    _endLabel->setAlignment(Qt::AlignCenter);
    _end = new PlainTextLabel(_endValue ? _formatDate(*_endValue) : QString(), _endBlock);
    _end->setAlignment(Qt::AlignCenter);
    _end->setFont(bold);
    endColumn->addWidget(_endLabel);
    endColumn->addWidget(_end);
    column->addWidget(_endBlock);
    _endBlock->setVisible(_endValue.has_value());

    _support = new PlainTextLabel(this);
    QFont small = _support->font();
    small.setPixelSize(12);
    _support->setFont(small);
    _support->setAlignment(Qt::AlignCenter);
    _support->setWordWrap(true);
    column->addWidget(_support);

    // The notice is no dead end: the user can sign out (asked first when changes would be lost)
    // and sign in with another account.
    _signOut = new QPushButton(this);
    _signOut->setObjectName(QStringLiteral("banSignOut"));
    _signOut->setCursor(Qt::PointingHandCursor);
    // The screen is handed over as a QPointer, which turns null by itself if the screen is
    // destroyed before the sign-out is done with it.
    connect(_signOut, &QPushButton::clicked, this, [this] {
        spawn(signOut(_registry, QPointer<QWidget>(this)), QStringLiteral("BanScreen.signOut"));
    });
    column->addWidget(_signOut, 0, Qt::AlignHCenter);

    // The casts give the three holders one common type, which the list in the loop needs.
    // applyColors() reads the palette afresh, so it does not matter which of them changed.
    for (HolderBase* holder : {static_cast<HolderBase*>(registry.read(allPalettesProvider)),
                               static_cast<HolderBase*>(registry.read(currentPaletteIdProvider)),
                               static_cast<HolderBase*>(registry.read(themeDataProvider))})
        connect(holder, &HolderBase::changed, this, &BanScreen::applyColors);
    // The signals above report later changes only, so the first colours are set here, after the
    // last widget has been created.
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    // The notice stands in place of every page, so the title bar names it, not the page behind.
    PageTitle::bind(registry, this, [] { return t().accountSuspended(); });
}

// The conversion comes before the date is taken, so the day can move too: 23:30 UTC on 5 March, on
// a clock two hours ahead, reads as day 6, month 3, at 01:30. Hours and minutes are padded to two
// digits, day and month are not, and the pattern is the same in every language.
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

// The reason and the formatted date are left out here because neither depends on the language.
void BanScreen::retranslate() {
    const Translations& texts = t();
    _title->setText(texts.accountSuspended());
    _description->setText(texts.accountSuspendedDescription());
    _reasonLabel->setText(texts.reasonLabel());
    _endLabel->setText(texts.reinstatedOn());
    _support->setText(texts.contactSupportMessage());
    _signOut->setText(texts.logout());
    // The notice scrolls with the keys when it is long: the area is read as the notice.
    _scroll->setAccessibleName(texts.accountSuspended());
}

void BanScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    _background = palette.color(QStringLiteral("color-primary-700"), kBackgroundFallback);
    // The background has to be settled first, because every text colour is fitted to it.
    const QColor text =
        readableOn(_background, palette.color(QStringLiteral("color-text-primary"), kBanTextFallback));
    // Fading the text to 60% opacity lowers its contrast, so the result goes through readableOn()
    // once more.
    const QColor dimmed = readableOn(_background, withOpacity(text, 0.6));
    for (PlainTextLabel* label : {_title, _description, _reasonLabel, _reason, _endLabel, _end})
        label->setStyleSheet(cssTextColorRule(text));
    _support->setStyleSheet(cssTextColorRule(dimmed));
    // Both places marked %2 get the text's colour, so the border matches the label in either
    // state, and the focus shows only as a thicker border, 2px instead of 1px.
    _signOut->setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; border: 1px solid %2;"
                                           " border-radius: 18px; padding: 8px 20px; font-weight: 600; }"
                                           "QPushButton:focus { border: 2px solid %2; }")
                                .arg(cssTextColorRule(text), text.name()));
    // A style sheet cannot recolour a pixmap, so the lock is drawn again in the new colour, at the
    // pixel ratio the screen has now.
    _icon->setPixmap(lockOutline(devicePixelRatioF(), readableOn(_background, kLightRed, 3.0)));
    // The rule names the box by its object name: a bare QFrame rule would also match the labels
    // inside, as QLabel derives from QFrame, and give each a border.
    _reasonBox->setStyleSheet(
        QStringLiteral("QFrame#banReasonBox { border: 1px solid %1; border-radius: 10px; }")
            .arg(kLightRed.name()));
    // `_background` is a plain member that no widget watches, so the repaint has to be asked for.
    update();
}

void BanScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The notice stands in place of every page: the focus goes to its one control, so that it
    // is not left on a page that is gone.
    QTimer::singleShot(0, _signOut, [this] {
        // This runs from the event loop after each show, not just the first, and is dropped if the
        // button is destroyed before then.
        if (!_signOut->hasFocus())
            _signOut->setFocus(Qt::OtherFocusReason);
    });
}

// The constructor has already called applyColors(), so the colour is set before the first paint.
void BanScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _background);
}
