#include "core/utils/color_utils.h"

#include "core/utils/material_scheme.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
int channel8(float value) {
    return std::clamp(static_cast<int>(std::lround(value * 255.0f)), 0, 255);
}
} // namespace

namespace {
std::optional<QColor> readHex(QStringView text, bool shortFormToo) {
    text = text.trimmed();
    const bool marked = text.startsWith(u'#');
    if (marked)
        text = text.mid(1);
    const bool shortForm = shortFormToo && marked && text.size() == 3;
    if (!shortForm && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        // QString's own number reading takes a sign, "0x" and spaces; only bare digits count.
        const int digit = c.unicode() > 127 ? -1 : int(QStringView(u"0123456789abcdef").indexOf(c.toLower()));
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | quint32(digit);
        if (shortForm)
            value = (value << 4) | quint32(digit);
    }
    if (text.size() != 8)
        value |= 0xFF000000u;
    return QColor::fromRgba(value);
}

// A colour kept as a signed decimal number of its 32 ARGB bits ("-1" is white).
std::optional<QColor> readDecimalArgb(QStringView text) {
    text = text.trimmed();
    if (text.startsWith(u'#'))
        text = text.mid(1);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
    }
    const qint64 number = negative ? -magnitude : magnitude;
    if (number < -0x80000000LL || number > 0xFFFFFFFFLL)
        return std::nullopt;
    const auto argb = quint32(number);
    // No alpha: a small number such as "12" is a count or a typo, not a colour that draws nothing.
    if ((argb >> 24) == 0)
        return std::nullopt;
    return QColor::fromRgba(argb);
}
} // namespace

std::optional<QColor> readHexColor(QStringView text) {
    return readHex(text, true);
}

QColor parseHexColor(const QString& text) {
    if (const std::optional<QColor> color = readHex(text, false))
        return *color;
    return readDecimalArgb(text).value_or(QColor::fromRgba(0xFF2196F3));
}

QRgb colorToArgb(const QColor& color) {
    const QColor c = color.toRgb();
    return qRgba(channel8(c.redF()), channel8(c.greenF()), channel8(c.blueF()), channel8(c.alphaF()));
}

QString colorToHex(const QColor& color) {
    return QStringLiteral("%1").arg(colorToArgb(color) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString ColorToHex::toHex(const QColor& color) {
    return QLatin1Char('#') + colorToHex(color).toLower();
}

QColor blendColors(const QColor& top, const QColor& bottom, double amount) {
    const auto mix = [amount](float a, float b) {
        return static_cast<float>(a * amount + b * (1.0 - amount));
    };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QString cssColor(const QColor& color) {
    const QColor c = color.toRgb();
    if (c.alpha() == 255)
        return ColorToHex::toHex(c);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

namespace {
// The least share in [0, 1] for which `holds` is true, found by halving; `holds` must be false
// below some share and true from it on, and true at 1.
double leastShareThatHolds(const std::function<bool(double)>& holds) {
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        if (holds(mid))
            high = mid;
        else
            low = mid;
    }
    return high;
}
} // namespace

QColor readableOn(const QColor& background, const QColor& preferred, double minRatio) {
    const QColor ground = blendColors(background, QColor(Qt::white), background.alphaF());
    const QColor shown = blendColors(preferred, ground, preferred.alphaF());
    if (contrastRatio(shown, ground) >= minRatio)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor target = contrastRatio(ground, black) >= contrastRatio(ground, white) ? black : white;
    if (contrastRatio(target, ground) < minRatio)
        return target;
    // The least step towards the target that reads, kept as close to the chosen hue as it can be;
    // aimed a little above the ratio so that rounding to 8-bit channels cannot fall below it.
    const double aim = minRatio + 0.05;
    return blendColors(target, shown, leastShareThatHolds([&](double share) {
                           return contrastRatio(blendColors(target, shown, share), ground) >= aim;
                       }));
}

QColor fillUnderLines(const QColor& ground, const QColor& line, const QColor& preferred, double opacity,
                      double minRatio) {
    const auto reads = [&](const QColor& fill, double least) {
        const QColor laid = blendColors(fill, ground, opacity);
        return contrastRatio(blendColors(line, laid, line.alphaF()), laid) >= least;
    };
    if (reads(preferred, minRatio))
        return preferred;
    if (!reads(ground, minRatio))
        return ground;
    // Aimed a little above the ratio, as readableOn, so that 8-bit channels cannot fall below it.
    const double aim = minRatio + 0.05;
    return blendColors(ground, preferred, leastShareThatHolds([&](double share) {
                           return reads(blendColors(ground, preferred, share), aim);
                       }));
}

QColor readableOn(const QList<QColor>& grounds, const QColor& preferred, double minRatio) {
    // Two passes: a step taken for one ground can only move further from the others when the
    // grounds sit on opposite sides, and then the second pass settles on the nearer one.
    QColor ink = preferred;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QColor& ground : grounds)
            ink = readableOn(ground, ink, minRatio);
    }
    return ink;
}

QColor textOnTint(const QColor& tint) {
    // Black, not a softer dark grey: of white and black one always reads at least 4.58:1 on any
    // colour, which no grey can promise for the mid tones.
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    return readableOn(tint, contrastRatio(white, tint) >= contrastRatio(black, tint) ? white : black);
}

QColor readableTextOn(const QColor& background, const QColor& under) {
    const QColor paper = composited(background, QColor(under.red(), under.green(), under.blue()));
    const QColor soft(0x21, 0x21, 0x21);
    const QColor light(0xEE, 0xEE, 0xEE);
    return readableOn(paper, contrastRatio(soft, paper) >= contrastRatio(light, paper) ? soft : light);
}

QString readableStyleSheet(const QString& styleSheet, const QList<QColor>& grounds) {
    static const QRegularExpression colorRule(QStringLiteral("(^|[;{\\s])color:\\s*(#[0-9A-Fa-f]{6})\\b"));
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = colorRule.globalMatch(styleSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += styleSheet.mid(done, match.capturedStart(2) - done);
        result += readableOn(grounds, QColor(match.captured(2))).name();
        done = match.capturedEnd(2);
    }
    result += styleSheet.mid(done);
    return result;
}

int strongestCover(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]));
    }
    return strongest;
}

namespace {
// The picture's body: its pixels of at least 85 % of its strongest cover, unpremultiplied, with
// their cover.
QList<QColor> pictureBody(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int strongest = strongestCover(image);
    QList<QColor> body;
    if (strongest == 0)
        return body;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) >= strongest * 0.85)
                body << QColor::fromRgba(line[x]);
        }
    }
    return body;
}

double medianContrast(const QList<QColor>& body, const QColor& ground) {
    if (body.isEmpty())
        return 0;
    QList<double> ratios;
    ratios.reserve(body.size());
    for (const QColor& pixel : body)
        ratios << contrastRatio(blendColors(pixel, ground, pixel.alphaF()), ground);
    const auto middle = ratios.begin() + ratios.size() / 2;
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}
} // namespace

double pictureContrast(const QImage& picture, const QColor& ground) {
    return medianContrast(pictureBody(picture), ground);
}

QColor groundUnderPicture(const QImage& picture, const QColor& ground, double minRatio) {
    const QList<QColor> body = pictureBody(picture);
    if (body.isEmpty() || medianContrast(body, ground) >= minRatio)
        return ground;
    // A body of several colours does not grow steadily more readable along the way (a dark part
    // reads less as the ground darkens towards it before it reads more), so each way is walked in
    // small steps rather than halved; aimed a little above the ratio, as readableOn.
    const double aim = minRatio + 0.05;
    constexpr int steps = 64;
    std::optional<std::pair<int, QColor>> nearest;
    QColor bestEnd = ground;
    double bestEndRatio = 0;
    for (const QColor& end : {QColor(Qt::black), QColor(Qt::white)}) {
        for (int step = 1; step <= steps; ++step) {
            const QColor moved = blendColors(end, ground, double(step) / steps);
            const double ratio = medianContrast(body, moved);
            if (ratio >= aim) {
                if (!nearest || step < nearest->first)
                    nearest = std::pair{step, moved};
                break;
            }
            if (step == steps && ratio > bestEndRatio) {
                bestEnd = moved;
                bestEndRatio = ratio;
            }
        }
    }
    return nearest ? nearest->second : bestEnd;
}

QString cssTextColorRule(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}
