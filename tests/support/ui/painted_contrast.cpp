#include "support/ui/painted_contrast.h"

#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

namespace {
constexpr int kDpi = 96;
constexpr double kPixelRounding = 0.03;

// The single colour of a picture's opaque part, or none for a picture of several colours.
std::optional<QColor> singleColour(const QImage& picture) {
    if (picture.isNull())
        return std::nullopt;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int strongest = strongestCover(image);
    if (strongest < 40)
        return std::nullopt;
    std::optional<QColor> colour;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < strongest * 0.85)
                continue;
            const QColor c = QColor::fromRgba(line[x]);
            if (!colour) {
                colour = c;
            } else if (std::abs(c.red() - colour->red()) > 24 || std::abs(c.green() - colour->green()) > 24 ||
                       std::abs(c.blue() - colour->blue()) > 24) {
                return std::nullopt;
            }
            ++count;
        }
    }
    if (count < 4)
        return std::nullopt;
    // A glyph drawn in an opaque colour has fully covered pixels wherever a stroke is a pixel wide;
    // a translucent one (a faint icon) keeps its alpha.
    QColor ink = *colour;
    ink.setAlpha(strongest >= 128 ? 255 : strongest);
    return ink;
}

// A button that shows no words (a tool button shows its text only beside an icon or without one).
bool showsOnlyIcon(const QAbstractButton* button) {
    if (auto* tool = qobject_cast<const QToolButton*>(button))
        return tool->text().isEmpty() ||
               (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
    return button->text().isEmpty();
}

// Emoji and other pictographs: a colour font draws them as pictures, whatever the pen.
bool isPicture(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool picture = category == QChar::Symbol_Other || c == 0xFE0F || c == 0x200D ||
                             QChar::isSpace(c) || (c >= 0x1F000 && c <= 0x1FAFF);
        if (!picture)
            return false;
    }
    return true;
}

class RecordingEngine final : public QPaintEngine {
public:
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    // Lines take no fill, whatever brush the painter holds (a round button's disc).
    void drawLines(const QLine* lines, int count) override {
        QRectF bounds;
        for (int i = 0; i < count; ++i)
            bounds |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
        stroke(bounds, true);
    }
    void drawLines(const QLineF* lines, int count) override {
        QRectF bounds;
        for (int i = 0; i < count; ++i)
            bounds |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
        stroke(bounds, true);
    }
    void drawEllipse(const QRectF& r) override {
        stroke(r);
        controlPart(r, true);
    }
    void drawEllipse(const QRect& r) override {
        stroke(r);
        controlPart(r, true);
    }
    void drawPath(const QPainterPath& path) override {
        stroke(path.boundingRect());
        controlPart(path.boundingRect(), false);
    }
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        stroke(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
        picture(r, pixmap.toImage().copy(source.toAlignedRect()));
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        picture(r, image.copy(source.toAlignedRect()));
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        if (item.text().trimmed().isEmpty())
            return;
        const QPen pen = painter()->pen();
        if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern)
            return;
        const QRectF logical(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        if (isPicture(item.text())) {
            PaintedMark mark;
            mark.text = item.text();
            mark.picture = drawnAlone(item, pen);
            mark.pictureAt =
                painter()->deviceTransform().map(QPointF(at.x() - 1, at.y() - item.ascent() - 1)).toPoint();
            add(logical, std::move(mark));
            return;
        }
        PaintedMark mark;
        mark.text = item.text();
        mark.ink = pen.color();
        const QFont font = item.font();
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;
        mark.large = px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
        add(logical, std::move(mark));
    }

    QList<PaintedMark> marks;

private:
    // A picture drawn as text, drawn again alone on a clear ground as the painter draws it.
    QImage drawnAlone(const QTextItem& item, const QPen& pen) const {
        const qreal scale = painter()->deviceTransform().m11();
        const QSize size(int(std::ceil((item.width() + 2) * scale)),
                         int(std::ceil((item.ascent() + item.descent() + 2) * scale)));
        QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter alone(&image);
        alone.setRenderHints(painter()->renderHints());
        alone.scale(scale, scale);
        alone.setFont(item.font());
        alone.setPen(pen);
        alone.setOpacity(painter()->opacity());
        alone.drawText(QPointF(1, 1 + item.ascent()), item.text());
        return image;
    }

    // A glyph drawn with the pen (the rail's and the toolbars' line icons): a small figure
    // stroked in one solid colour, at least 1.2 px wide, without a fill. Hairline frames and
    // filled shapes are no glyphs.
    void stroke(const QRectF& bounds, bool lines = false) {
        QPainter* p = painter();
        const QPen pen = p->pen();
        if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern ||
            (!lines && p->brush().style() != Qt::NoBrush) || pen.widthF() < 1.2)
            return;
        // A straight line of a glyph (an arrow's shaft) is as thick as its pen: read it in a box
        // of at least 3 pixels across.
        const qreal half = pen.widthF() / 2;
        const qreal grow = std::max(0.0, 1.5 - half);
        const QRectF logical = bounds.adjusted(-half, -half, half, half).adjusted(-grow, -grow, grow, grow);
        const QRectF shown = p->deviceTransform().mapRect(logical);
        if (std::max(shown.width(), shown.height()) < 8 || shown.width() > 40 || shown.height() > 40)
            return;
        PaintedMark mark;
        mark.ink = pen.color();
        add(logical, std::move(mark));
    }

    // The filled shapes of a check box drawn by hand (a switch): its knob, a round shape, and the
    // shape it lies on, the last one filled before it that holds it. Shapes larger than a control's
    // (a card, a chip) are no parts.
    void controlPart(const QRectF& bounds, bool round) {
        QPainter* p = painter();
        auto* button = qobject_cast<QAbstractButton*>(dynamic_cast<QWidget*>(p->device()));
        if (!button || !button->isCheckable() || p->brush().style() != Qt::SolidPattern)
            return;
        const QRectF shown = p->deviceTransform().mapRect(bounds);
        if (shown.width() < 8 || shown.height() < 8 || shown.width() > 64 || shown.height() > 40)
            return;
        PaintedMark mark;
        mark.ink = p->brush().color();
        mark.part = true;
        if (!round) {
            _lastFill = {bounds, mark.ink, button};
            return;
        }
        if (_lastFill.button == button && _lastFill.bounds.contains(bounds)) {
            PaintedMark track = mark;
            track.ink = _lastFill.ink;
            add(_lastFill.bounds, std::move(track));
            _lastFill = {};
        }
        add(bounds, std::move(mark));
    }

    void picture(const QRectF& r, const QImage& image) {
        const QRectF shown = painter()->deviceTransform().mapRect(r);
        if (shown.width() < 8 || shown.height() < 8 || shown.width() > 64 || shown.height() > 64)
            return;
        const std::optional<QColor> ink = singleColour(image);
        if (!ink) {
            // A picture of many colours that is all a button shows (the toolkit's arrows) is its
            // icon, read as a picture: drawn alone at the size it shows.
            auto* button = qobject_cast<QAbstractButton*>(dynamic_cast<QWidget*>(painter()->device()));
            if (!button || button->icon().isNull() || !showsOnlyIcon(button) ||
                shown.width() > button->iconSize().width() + 2 || strongestCover(image) < 40)
                return;
            PaintedMark mark;
            mark.picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(shown.size().toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
            mark.pictureAt = shown.topLeft().toPoint();
            add(r, std::move(mark));
            return;
        }
        PaintedMark mark;
        mark.ink = *ink;
        add(r, std::move(mark));
    }

    void add(const QRectF& logical, PaintedMark mark) {
        QPainter* p = painter();
        QRectF shown = p->deviceTransform().mapRect(logical);
        if (p->hasClipping())
            shown &= p->deviceTransform().mapRect(p->clipBoundingRect());
        if (!systemClip().isEmpty())
            shown &= QRectF(systemClip().boundingRect());
        mark.rect = shown.toAlignedRect();
        if (mark.rect.width() < 3 || mark.rect.height() < 3)
            return;
        QColor ink = mark.ink;
        ink.setAlphaF(float(ink.alphaF() * p->opacity()));
        mark.ink = ink;
        mark.widget = dynamic_cast<QWidget*>(p->device());
        marks << std::move(mark);
    }

    struct Fill {
        QRectF bounds;
        QColor ink;
        QPointer<QAbstractButton> button;
    };
    Fill _lastFill;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size)
        : _size(size) {}
    QPaintEngine* paintEngine() const override { return &_engine; }
    RecordingEngine& engine() const { return _engine; }

protected:
    int metric(PaintDeviceMetric which) const override {
        switch (which) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmWidthMM:
            return _size.width() * 254 / (kDpi * 10);
        case PdmHeightMM:
            return _size.height() * 254 / (kDpi * 10);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize _size;
    mutable RecordingEngine _engine;
};

// Switches every graphic effect under the root off while it lives.
class EffectsOff {
public:
    explicit EffectsOff(QWidget* root) {
        QList<QWidget*> all = root->findChildren<QWidget*>();
        all << root;
        for (QWidget* w : all) {
            QGraphicsEffect* effect = w->graphicsEffect();
            // A fade under way (a cross-fade's cover, an entry) stays as it is: switched off it
            // would show at full strength what is on its way out or in.
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(effect);
            if (fade && fade->opacity() < 1.0)
                continue;
            if (effect && effect->isEnabled()) {
                effect->setEnabled(false);
                _off << effect;
            }
        }
    }
    ~EffectsOff() {
        for (const QPointer<QGraphicsEffect>& effect : _off) {
            if (effect)
                effect->setEnabled(true);
        }
    }

private:
    QList<QPointer<QGraphicsEffect>> _off;
};

int channelGap(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How many pixels of each colour a place shows.
QHash<QRgb, int> coloursIn(const QImage& image, const QRect& rect) {
    QHash<QRgb, int> counts;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    return counts;
}

// The colour under a mark: the most common one in its place, unless that is the mark's own colour
// (bold text fills much of its box) and a second colour covers a good part too.
QColor groundUnder(const QImage& image, const QRect& rect, const QColor& ink) {
    const QHash<QRgb, int> counts = coloursIn(image, rect);
    QList<std::pair<int, QRgb>> ranked;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        ranked.append({it.value(), it.key()});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (ranked.isEmpty())
        return {};
    const QRgb first = ranked.first().second;
    for (qsizetype i = 1; i < ranked.size() && i < 6; ++i) {
        const QRgb other = ranked.at(i).second;
        const QRgb inkThere = blendColors(ink, QColor::fromRgb(other), ink.alphaF()).rgb();
        if (channelGap(first, inkThere) <= 8 && channelGap(other, inkThere) > 8 &&
            ranked.at(i).first * 2 >= ranked.first().first)
            return QColor::fromRgb(other);
    }
    return QColor::fromRgb(first);
}

// How a mark's pixels stand out: of the pixels in its place that lie between the ground and the
// mark's colour (its glyph, smoothed or faded; other colours are other marks), the contrast that
// the strongest one reaches, or for a picture of lines (an icon) the contrast that its fourth
// strongest pixel reaches: a pixel or two at full strength do not make an icon whose lines were
// smoothed away read.
double markPixels(const QImage& image, const QRect& rect, const QColor& ground, const QColor& ink,
                  bool lines) {
    const QRect inside = rect & image.rect();
    const double gr = ground.red(), gg = ground.green(), gb = ground.blue();
    const double dr = ink.red() - gr, dg = ink.green() - gg, db = ink.blue() - gb;
    const double length = dr * dr + dg * dg + db * db;
    if (length < 1)
        return 1.0;
    QList<double> ratios;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb px = line[x];
            const double t = ((qRed(px) - gr) * dr + (qGreen(px) - gg) * dg + (qBlue(px) - gb) * db) / length;
            if (t <= 0.02)
                continue;
            // Off the line from the ground to the ink: another colour, not this mark.
            const double step = std::min(t, 1.0);
            if (std::abs(qRed(px) - (gr + dr * step)) > 14 || std::abs(qGreen(px) - (gg + dg * step)) > 14 ||
                std::abs(qBlue(px) - (gb + db * step)) > 14)
                continue;
            ratios << contrastRatio(QColor::fromRgb(px), ground);
        }
    }
    if (ratios.isEmpty())
        return 0;
    std::sort(ratios.begin(), ratios.end(), std::greater<>());
    const qsizetype core = lines ? 3 : 0;
    return ratios.at(std::min(core, ratios.size() - 1));
}

// The opacity that faded effects above it (a switched-off alarm's icon) give a widget.
double fadedBy(const QWidget* widget, const QWidget* root) {
    double opacity = 1.0;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (fade && fade->isEnabled())
            opacity *= fade->opacity();
        if (w == root)
            break;
    }
    return opacity;
}

// Icons drawn from vector pictures (the themed icon sets, the line glyphs) fill their shapes, which the
// recording engine does not take for glyphs: each is drawn alone on a clear picture and, where it is of one
// colour, measured as an icon.
QList<PaintedMark> vectorIcons(QWidget* root, const QRect& region) {
    QList<PaintedMark> marks;
    for (QWidget* icon : root->findChildren<QWidget*>()) {
        const bool vector = icon->inherits("ThemedSvgIcon") || icon->inherits("GlyphIcon");
        if (!vector || !icon->isVisibleTo(root) || icon->visibleRegion().isEmpty())
            continue;
        if (!QRect(icon->mapTo(root, QPoint(0, 0)), icon->size()).intersects(region))
            continue;
        QImage picture(icon->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // Its own fade is counted below, not drawn twice.
        QGraphicsEffect* own = icon->graphicsEffect();
        const bool ownOn = own && own->isEnabled();
        if (ownOn)
            own->setEnabled(false);
        icon->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        if (ownOn)
            own->setEnabled(true);
        const std::optional<QColor> ink = singleColour(picture);
        if (!ink)
            continue;
        PaintedMark mark;
        mark.ink = *ink;
        mark.ink.setAlphaF(float(mark.ink.alphaF() * fadedBy(icon, root)));
        // Read where the icon's lines lie on its own fill (a round button's disc), if it has one:
        // the middle half of its box.
        const QRect middle =
            QRect(QPoint(0, 0), icon->size())
                .adjusted(icon->width() / 4, icon->height() / 4, -icon->width() / 4, -icon->height() / 4);
        const QRect shown = icon->visibleRegion().boundingRect() & middle;
        if (shown.isEmpty())
            continue;
        mark.rect = QRect(icon->mapTo(root, shown.topLeft()), shown.size()) & region;
        mark.widget = icon;
        if (!mark.rect.isEmpty())
            marks << mark;
    }
    return marks;
}

QList<PaintedMark> allMarks(QWidget* root, const QRect& region) {
    RecordingDevice device(root->size());
    // Drawn at the region's own place, so that the marks keep the root's coordinates.
    root->render(&device, region.topLeft(), QRegion(region));
    return device.engine().marks + vectorIcons(root, region);
}

// What a button or label shows is all picture: the picture is its icon, and read as one. A
// picture beside words (a tab's emoji before its name) only adorns them.
bool isIconPicture(const PaintedMark& mark) {
    // A picture drawn as an image is kept only where it is all its button shows.
    if (mark.text.isEmpty())
        return true;
    QString shows;
    if (auto* button = qobject_cast<QAbstractButton*>(mark.widget.data()))
        shows = button->text();
    else if (auto* label = qobject_cast<QLabel*>(mark.widget.data()))
        shows = label->text();
    return !shows.trimmed().isEmpty() && isPicture(shows);
}

// The colour counted most often, none where nothing was counted.
std::optional<QRgb> mostCommonColour(const QHash<QRgb, int>& counts) {
    std::optional<QRgb> most;
    int best = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return most;
}

// The colour round a picture of many colours: the most common one of the pixels in its place,
// and a pixel or two round it, that the picture leaves clear (`at`: where the picture's top left
// pixel lies in the image).
QColor groundRound(const QImage& image, const QRect& rect, const QImage& picture, const QPoint& at) {
    const QImage drawn = picture.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    const QRect inside = rect.adjusted(-2, -2, 2, 2) & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QPoint own(x - at.x(), y - at.y());
            if (drawn.rect().contains(own) && qAlpha(drawn.pixel(own)) > 0)
                continue;
            ++counts[line[x] | 0xFF000000u];
        }
    }
    const std::optional<QRgb> most = mostCommonColour(counts);
    return most ? QColor::fromRgb(*most) : QColor();
}

// The colour round a control's part: the most common one in a ring two pixels wide just outside
// its box.
QColor groundOutside(const QImage& image, const QRect& rect) {
    QHash<QRgb, int> counts;
    const QRect outer = rect.adjusted(-2, -2, 2, 2) & image.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!rect.contains(x, y))
                ++counts[line[x] | 0xFF000000u];
        }
    }
    const std::optional<QRgb> most = mostCommonColour(counts);
    return most ? QColor::fromRgb(*most) : QColor();
}

// The colour painted most in a place (a filled shape's own, where the shape fills most of it).
QColor mostCommonIn(const QImage& image, const QRect& rect) {
    const std::optional<QRgb> most = mostCommonColour(coloursIn(image, rect));
    return most ? QColor::fromRgb(*most) : QColor();
}

// A field's hint (placeholder): the text an empty field paints is its only label, and reads as
// text does (4.5:1) however large it is.
bool isHint(const PaintedMark& mark) {
    for (const QWidget* w = mark.widget; w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<const QLineEdit*>(w))
            return line->text().isEmpty() && !line->placeholderText().isEmpty();
        if (auto* edit = qobject_cast<const QTextEdit*>(w))
            return edit->document()->isEmpty() && !edit->placeholderText().isEmpty();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            return plain->document()->isEmpty() && !plain->placeholderText().isEmpty();
        if (w->isWindow())
            break;
    }
    return false;
}

// The colour most of a picture's body is.
QColor bodyColour(const QImage& picture) {
    QHash<QRgb, int> counts;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 200)
                ++counts[line[x]];
        }
    }
    return QColor::fromRgba(mostCommonColour(counts).value_or(0));
}

QList<ContrastFinding> measure(QWidget* root, QRect region, bool onlyLow) {
    region = region.isEmpty() ? root->rect() : region & root->rect();
    if (region.isEmpty())
        return {};
    const EffectsOff effects(root);
    const QImage image = root->grab(region).toImage().convertToFormat(QImage::Format_ARGB32);
    const double scale = image.width() / double(std::max(1, region.width()));
    QList<ContrastFinding> found;
    for (const PaintedMark& mark : allMarks(root, region)) {
        // The keyboard's focus ring is measured on its own (it is an outline, not a mark to read).
        if (!mark.widget || !mark.widget->isEnabled() || mark.widget->inherits("FocusRing"))
            continue;
        const bool picture = !mark.picture.isNull();
        if (picture && !isIconPicture(mark))
            continue;
        // An icon's strokes may fill most of their own box: its ground is read with a margin round it.
        const QRect box = (mark.text.isEmpty() && !mark.part ? mark.rect.adjusted(-4, -4, 4, 4) : mark.rect)
                              .translated(-region.topLeft());
        const QRect place(QPoint(int(box.left() * scale), int(box.top() * scale)),
                          QSize(int(box.width() * scale), int(box.height() * scale)));
        const QColor ground = mark.part ? groundOutside(image, place)
                              : picture
                                  ? groundRound(image, place, mark.picture,
                                                QPoint(int((mark.pictureAt.x() - region.left()) * scale),
                                                       int((mark.pictureAt.y() - region.top()) * scale)))
                                  : groundUnder(image, place, mark.ink);
        if (!ground.isValid())
            continue;
        ContrastFinding finding;
        finding.mark = mark;
        finding.ground = ground;
        if (picture) {
            // Its body's colours are its own: what reads is how they stand on the ground.
            finding.shown = bodyColour(mark.picture);
            finding.ratio = pictureContrast(mark.picture, ground);
            finding.least = 3.0;
            finding.sampled = finding.ratio;
            if (!onlyLow || finding.ratio < finding.least)
                found << finding;
            continue;
        }
        finding.shown = blendColors(mark.ink, ground, mark.ink.alphaF());
        finding.ratio = contrastRatio(finding.shown, ground);
        finding.least = mark.text.isEmpty() || (mark.large && !isHint(mark)) ? 3.0 : 4.5;
        if (mark.part) {
            // A filled shape, read by its colour and by the colour its pixels show (a translucent
            // fill is blended in 8-bit channels); its smoothed rim is no thin stroke.
            const QColor painted = mostCommonIn(image, place);
            finding.sampled = painted.isValid() ? contrastRatio(painted, ground) : 0;
            if (!onlyLow || finding.ratio < finding.least ||
                (finding.sampled > 0 && finding.sampled < finding.least))
                found << finding;
            continue;
        }
        finding.sampled = markPixels(image, place, ground, finding.shown, mark.text.isEmpty());
        // The pixels are allowed what rounding to 8-bit channels takes from a colour that reads
        // just at its least ratio.
        const bool low = finding.ratio < finding.least ||
                         (finding.sampled > 0 && finding.sampled < finding.least - kPixelRounding);
        if (!onlyLow || low)
            found << finding;
    }
    return found;
}
} // namespace

QString ContrastFinding::describe() const {
    QString path;
    for (QWidget* w = mark.widget; w; w = w->parentWidget()) {
        path.prepend(QString::fromLatin1(w->metaObject()->className()) +
                     (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName()) +
                     QLatin1Char('/'));
        if (path.count(QLatin1Char('/')) >= 3)
            break;
    }
    return QStringLiteral("%1:1 (pixels %9:1, needs %2) %3 %4 on %5 at %6,%7 in %8")
        .arg(ratio, 0, 'f', 2)
        .arg(least, 0, 'f', 1)
        .arg(mark.part                ? QStringLiteral("control part")
             : mark.text.isEmpty()    ? QStringLiteral("icon")
             : !mark.picture.isNull() ? QStringLiteral("picture \"%1\"").arg(mark.text)
                                      : QLatin1Char('"') + mark.text.left(40) + QLatin1Char('"'))
        .arg(shown.name(), ground.name())
        .arg(mark.rect.x())
        .arg(mark.rect.y())
        .arg(path)
        .arg(sampled, 0, 'f', 2);
}

QList<PaintedMark> paintedMarks(QWidget* root) {
    const EffectsOff effects(root);
    return allMarks(root, root->rect());
}

QList<ContrastFinding> lowContrastMarks(QWidget* root, const QRect& region) {
    return measure(root, region, true);
}

QList<ContrastFinding> measuredMarks(QWidget* root, const QRect& region) {
    return measure(root, region, false);
}
