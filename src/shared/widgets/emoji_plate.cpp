#include "shared/widgets/emoji_plate.h"

#include "core/utils/color_utils.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>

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
