#include "shared/widgets/emoji_plate.h"

#include "core/utils/color_utils.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <utility>

QColor plateUnderEmoji(const QString& emoji, int pixelSize, const QColor& ground) {
    // Drawing an emoji is slow next to a look-up, and buttons are restyled at every palette change.
    static QHash<QString, QColor> plates;
    const QString key = emoji + QLatin1Char('/') + QString::number(pixelSize) + QLatin1Char('/') +
                        ground.name(QColor::HexArgb);
    if (const auto found = plates.constFind(key); found != plates.constEnd())
        return *found;
    QFont font;
    font.setPixelSize(std::max(1, pixelSize));
    const auto drawn = [&](const QColor& pen) {
        QImage picture(QSize(pixelSize * 2, pixelSize * 2).expandedTo(QSize(1, 1)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(picture.rect(), Qt::AlignCenter, emoji);
        return picture;
    };
    const QImage picture = drawn(Qt::black);
    // A glyph drawn in the pen's colour is no picture: its colour is chosen by readableOn.
    const QColor plate = picture == drawn(Qt::white) ? groundUnderPicture(picture, ground) : ground;
    plates.insert(key, plate);
    return plate;
}

QString emojiPlateRule(const QString& emoji, int pixelSize, const QColor& ground, const QString& type) {
    const QColor plate = plateUnderEmoji(emoji, pixelSize, ground);
    if (plate == ground)
        return {};
    return QStringLiteral("%1 { background: %2; border: none; border-radius: %3px; }")
        .arg(type, plate.name())
        .arg(pixelSize);
}

namespace {
// The style makes a button room for 4 px between its icon and its label, and draws the label that
// far from the icon right to left but 2 px from it left to right: there the icon takes the other
// 2 px and the button gives them back.
constexpr int kIconGapCounted = 4;
int iconGapDrawn(Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? kIconGapCounted : kIconGapCounted / 2;
}
} // namespace

namespace {
int pictures = 0;

// The emoji drawn once into a picture of the size `measure` gives (measuring it costs a decoding
// too) at `alignment`, kept under `key`; null where it is a glyph in the pen's colour.
QPixmap drawnOnce(const QString& key, const QString& emoji, const QFont& font, qreal devicePixelRatio,
                  const std::function<QSize()>& measure, Qt::Alignment alignment) {
    static QHash<QString, QPixmap> drawn;
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    const QSize size = measure();
    ++pictures;
    const auto draw = [&](const QColor& pen) {
        QPixmap pixmap(size * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(QRect(QPoint(0, 0), size), alignment | Qt::TextSingleLine, emoji);
        return pixmap;
    };
    QPixmap pixmap = draw(Qt::black);
    // Without a colour font the emoji is a glyph in the pen's colour, which must follow the
    // widget's text: no picture then.
    if (pixmap.toImage() != draw(Qt::white).toImage())
        pixmap = QPixmap();
    // Bounded as the tinted icons' pictures are: a font or scale changed often leaves old keys.
    if (drawn.size() > 512)
        drawn.clear();
    drawn.insert(key, pixmap);
    return pixmap;
}

QString pictureKey(const QString& emoji, const QFont& font, qreal devicePixelRatio) {
    return emoji + QLatin1Char('|') + font.key() + QLatin1Char('@') + QString::number(devicePixelRatio);
}
} // namespace

QPixmap emojiLabelIcon(const QString& emoji, const QFont& font, qreal devicePixelRatio,
                       Qt::LayoutDirection direction) {
    // As wide as the emoji and the space after it were in the label, less the gap the style draws
    // between an icon and its label, so that the label stands where it stood; the emoji at the
    // side the line starts from.
    const QString key =
        pictureKey(emoji, font, devicePixelRatio) + QLatin1Char('|') + QString::number(int(direction));
    const auto measure = [&] {
        const QFontMetrics metrics(font);
        return QSize(
            std::max(1, metrics.horizontalAdvance(emoji + QLatin1Char(' ')) - iconGapDrawn(direction)),
            std::max(1, metrics.size(Qt::TextSingleLine, emoji).height()));
    };
    const Qt::Alignment start = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    return drawnOnce(key, emoji, font, devicePixelRatio, measure, start | Qt::AlignVCenter);
}

int emojiPicturesDrawn() {
    return pictures;
}

QPixmap emojiPicture(const QString& emoji, const QFont& font, qreal devicePixelRatio) {
    const auto measure = [&] {
        return QFontMetrics(font).size(Qt::TextSingleLine, emoji).expandedTo(QSize(1, 1));
    };
    return drawnOnce(pictureKey(emoji, font, devicePixelRatio) + QStringLiteral("|alone"), emoji, font,
                     devicePixelRatio, measure, Qt::AlignCenter);
}

EmojiLabelButton::EmojiLabelButton(QString emoji, QString label, QWidget* parent)
    : QPushButton(parent)
    , _emoji(std::move(emoji))
    , _label(std::move(label)) {
    picture();
}

QSize EmojiLabelButton::sizeHint() const {
    const QSize hint = QPushButton::sizeHint();
    return icon().isNull() ? hint : hint - QSize(kIconGapCounted - iconGapDrawn(layoutDirection()), 0);
}

void EmojiLabelButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The emoji is drawn for the font (a chosen button's may be bolder, with a wider space after
    // the emoji) and the side the line starts from.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        picture();
}

void EmojiLabelButton::picture() {
    const QPixmap emoji = emojiLabelIcon(_emoji, font(), devicePixelRatioF(), layoutDirection());
    if (emoji.isNull()) {
        setIcon(QIcon());
        setText(_emoji + QLatin1Char(' ') + _label);
        return;
    }
    setIcon(QIcon(emoji));
    setIconSize(emoji.deviceIndependentSize().toSize());
    setText(_label);
}
