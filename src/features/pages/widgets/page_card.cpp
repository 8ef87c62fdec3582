/*
 * Paints page tiles and caches the costly part, the rendering of a page's HTML to a pixmap. A
 * paint asks the cache for that drawing by content, size, colour and pixel ratio, then lays the
 * veil, template badge, title band, chip and frame over it in that order. The card keeps its own
 * copy of the page; taps and menu entries call the functions handed to the constructor and leave
 * that copy alone. What the tile shows changes once setPage brings in a new page.
 */
#include "features/pages/widgets/page_card.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/safe_html_document.h"
#include "shared/widgets/tinted_icon.h"
#include "shared/widgets/tinted_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QCryptographicHash>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace PageThumbnails {
namespace {
int g_renders = 0;
// The cache owns its pixmaps and drops the least recently used ones when the total cost passes the
// limit. A 300 by 180 card at ratio 2 takes 600 x 360 x 4 bytes, or 843 kB, so about 58 such
// drawings fit.
QCache<QByteArray, QPixmap>& cache() {
    // Cost in kilobytes: about 48 MB of drawings.
    static QCache<QByteArray, QPixmap> drawings(48 * 1024);
    return drawings;
}
} // namespace

QPixmap render(const QString& html, const QSize& size, const QColor& text, qreal devicePixelRatio) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(html.toUtf8());
    // Everything that alters the pixels must be in the key, or a stale drawing would be returned.
    // The 'x' keeps sizes apart: without it 11 by 180 and 111 by 80 would both read 11180.
    const QByteArray key = hash.result() + QByteArray::number(size.width()) + 'x' +
                           QByteArray::number(size.height()) + text.name(QColor::HexArgb).toLatin1() +
                           QByteArray::number(devicePixelRatio);
    if (QPixmap* found = cache().object(key))
        return *found;
    ++g_renders;
    // The image is sized in device pixels, while its ratio lets the painter work in card
    // coordinates: 300 by 180 at ratio 1.5 gives 450 by 270. It must be filled, as a new QImage
    // holds undefined pixels.
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    SafeHtmlDocument document;
    document.setSafeHtml(html, QStringLiteral("body { color: %1; }").arg(text.name()));
    // The 32 is the 16-pixel inset on both sides, so a card 300 wide wraps its text at 268.
    document.setTextWidth(size.width() - 32);
    {
        // The painter lives in its own block because it must be finished before the image is
        // scaled and replaced.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, text);
        // The page starts below the badge row, inset like the title.
        const QPointF inset(16, 44);
        painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size)));
        painter.translate(inset);
        // This clip is in the document's coordinates, after the shift by the inset: a 300 by 180
        // card leaves 284 by 136. It lets the layout skip content below the card's edge.
        context.clip = QRectF(QPointF(0, 0), QSizeF(size) - QSizeF(inset.x(), inset.y()));
        document.documentLayout()->draw(&painter, context);
    }
    // A light blur under the veil: drawn small and smoothed back to size.
    const QSize full = image.size();
    // The second step scales to the stored size instead of doubling, so an odd width comes back
    // exactly: 451 halves to 226, and doubling that would give 452.
    image = image.scaled(full / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(devicePixelRatio);
    const QPixmap drawing = QPixmap::fromImage(image);
    // Rounding down would make an image under 1024 bytes cost nothing, so the least cost is 1.
    const int cost = qMax(1, int(qint64(image.sizeInBytes()) / 1024));
    // The cache takes ownership and deletes the pixmap at once if its cost exceeds the whole
    // limit. That is why the local copy is returned and not the cached pointer; copies share their
    // pixels, so this is cheap.
    cache().insert(key, new QPixmap(drawing), cost);
    return drawing;
}

int renderCount() {
    return g_renders;
}
} // namespace PageThumbnails

PageCard::PageCard(const PageModel& page, std::function<void()> onTap, std::function<void()> onEdit,
                   std::function<void()> onDelete, std::function<void()> onTogglePublic, const Colors& colors,
                   QWidget* parent)
    : QWidget(parent)
    , _page(page)
    , _onTap(std::move(onTap))
    , _onEdit(std::move(onEdit))
    , _onDelete(std::move(onDelete))
    , _onTogglePublic(std::move(onTogglePublic))
    , _colors(colors)
    , _menu(new QToolButton(this)) {
    // Hands over two actions, opening the page and opening the menu. The callback is tested when
    // it runs, because an empty function would throw if called.
    KeyActivation::install(
        this,
        [this] {
            if (_onTap)
                _onTap();
        },
        [this] { _menu->showMenu(); });
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setAccessibleDescription(QString());
    _menu->setText(QStringLiteral("⋮"));
    _menu->setAutoRaise(true);
    _menu->setCursor(Qt::PointingHandCursor);
    _menu->setPopupMode(QToolButton::InstantPopup);
    _menu->setFixedSize(36, 36);
    // A radius of 18 on a 36-pixel button makes a circle. The indicator is blanked because a
    // button with a menu would otherwise draw an arrow beside the dots.
    _menu->setStyleSheet(
        QStringLiteral("QToolButton { color: white; font-size: 20px; font-weight: bold; border: none;"
                       " border-radius: 18px; background: rgba(0, 0, 0, 150); }"
                       "QToolButton:focus { border: 2px solid white; }"
                       "QToolButton::menu-indicator { image: none; }"));
    buildMenu();
    updateAccessibleName();
}

// The entries are made anew each time the menu is about to show, so the page's public state, the
// language and the palette are current without any refresh from setPage. The button is the menu's
// parent because setMenu does not take ownership.
void PageCard::buildMenu() {
    auto* menu = new QMenu(_menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        // The entries' icons read on the menu's colour and on the highlight under the pointer or
        // the keys; the menu draws them smaller than they are made, and their thinned lines aim as
        // thin lines must for their pixels to read 3:1.
        const QList<QColor> grounds{menu->palette().color(QPalette::Base),
                                    menu->palette().color(QPalette::Highlight)};
        const QColor text = readableOn(grounds, palette().color(QPalette::WindowText), thinLineRatio);
        const auto add = [&](const QString& value, const QString& icon, const QString& label,
                             const QColor& color) {
            QAction* action = menu->addAction(QIcon(tintedIcon(icon, color, 18, devicePixelRatioF())), label);
            action->setData(value);
            // The value is captured by copy, since the entry is triggered long after the reference
            // passed to this helper has gone.
            connect(action, &QAction::triggered, this, [this, value] { runMenuEntry(value); });
        };
        add(QStringLiteral("edit"), QStringLiteral("icons/glyph/icon-description.svg"), t().editPage(), text);
        if (_page.isPublic)
            add(QStringLiteral("togglePublic"), QStringLiteral("icons/glyph/icon-lock.svg"),
                t().makePrivate(), text);
        else
            add(QStringLiteral("togglePublic"), QStringLiteral("icons/glyph/icon-globe.svg"),
                t().makePublic(), text);
        const QColor red(0xFF5252);
        // Must stay the last entry added, because the colouring below picks the menu's last
        // action. The icon's red is adjusted to read on both grounds.
        add(QStringLiteral("delete"), QStringLiteral("icons/glyph/icon-delete.svg"), t().delete_(),
            readableOn(grounds, red, thinLineRatio));
        // The entry that deletes reads in red, its icon and its label.
        colourDefaultEntry(menu, menu->actions().constLast(), red);
    });
    _menu->setMenu(menu);
}

// An unknown value, or one whose callback is empty, matches no branch and does nothing.
void PageCard::runMenuEntry(const QString& value) {
    if (value == QLatin1String("edit") && _onEdit)
        _onEdit();
    else if (value == QLatin1String("togglePublic") && _onTogglePublic)
        _onTogglePublic();
    else if (value == QLatin1String("delete") && _onDelete)
        _onDelete();
}

// An equal page costs no repaint. A changed title or public state repaints the tile but reuses the
// cached drawing, whose key depends on the HTML and not on those fields.
void PageCard::setPage(const PageModel& page) {
    if (page == _page)
        return;
    _page = page;
    updateAccessibleName();
    update();
}

// The drawing is rendered with white text whatever these colours are, so a new palette only
// repaints the layers around it.
void PageCard::setColors(const Colors& colors) {
    _colors = colors;
    update();
}

QString PageCard::chipText() const {
    return _page.isPublic ? t().pagePublic() : t().pagePrivate();
}

void PageCard::updateAccessibleName() {
    setAccessibleName(_page.title + QStringLiteral(", ") + chipText());
    // Named by what it opens, not by the page, which names the card itself.
    _menu->setAccessibleName(t().pageOptions());
    // The button has the same name on every card, so the title in its description tells a screen
    // reader's user which page it belongs to.
    _menu->setAccessibleDescription(_page.title);
    _menu->setToolTip(_page.title);
}

void PageCard::setReveal(qreal value) {
    _reveal = qBound<qreal>(0, value, 1);
    // The button is a child widget that paints itself, so the card's opacity and shift do not
    // reach it. It appears in place once the animation is past halfway.
    _menu->setVisible(_reveal > 0.5);
    update();
}

void PageCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the button 8 pixels from the end side: on a card 300 wide its left edge is at 300 - 36
    // - 8 = 256, and in a right-to-left layout at 8.
    const int x = layoutDirection() == Qt::RightToLeft ? 8 : width() - _menu->width() - 8;
    _menu->move(x, 8);
}

void PageCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_reveal);
    // At a reveal of 0.25 the tile is drawn at a quarter of its opacity and 12 pixels below its
    // place.
    p.translate(0, (1 - _reveal) * 16);
    // The half-pixel inset centres the one-pixel frame on whole pixels, which keeps its straight
    // edges sharp.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(tile, 16, 16);
    QColor tint = _colors.primary500;
    tint.setAlphaF(0.18f);
    p.fillPath(shape, tint);
    // Saved before the clip is set, so the restore ahead of the frame removes the clip but keeps
    // the opacity and shift. Under the clip the frame would lose the outer half of its line.
    p.save();
    p.setClipPath(shape);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    // 1. The page itself, or a file icon for an empty one.
    if (!_page.htmlContent.trimmed().isEmpty()) {
        const QPixmap drawing =
            PageThumbnails::render(_page.htmlContent, size(), QColor(Qt::white), devicePixelRatioF());
        p.drawPixmap(0, 0, drawing);
    } else {
        QColor faint = _colors.primary500;
        faint.setAlphaF(0.25f);
        p.fillRect(tile, faint);
        // In the colour the title takes on the palette's band: it reads on the tint around it.
        QColor band = _colors.primary600;
        band.setAlpha(255);
        const QPixmap icon = tintedIcon(QStringLiteral("icons/glyph/icon-description.svg"), textOnTint(band),
                                        48, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 48) / 2.0, (height() - 48) / 2.0), icon);
    }

    // 2. The veil, stronger at the top start corner.
    QLinearGradient veil(rtl ? tile.topRight() : tile.topLeft(),
                         rtl ? tile.bottomLeft() : tile.bottomRight());
    QColor strong = _colors.primary600;
    strong.setAlphaF(0.6f);
    QColor weak = _colors.primary600;
    weak.setAlphaF(0.22f);
    veil.setColorAt(0, strong);
    veil.setColorAt(1, weak);
    p.fillRect(tile, veil);

    // 3. The template badge.
    QFont small = font();
    small.setPixelSize(11);
    small.setWeight(QFont::DemiBold);
    if (_page.templateId && !_page.templateId->isEmpty()) {
        p.setFont(small);
        const QFontMetrics fm(small);
        // Shortened before the pill is measured, which bounds the pill: on a card 300 wide the
        // label takes at most 150 and the pill 180.
        const QString label = fm.elidedText(*_page.templateId, Qt::ElideRight, width() / 2);
        // The extra 30 pixels match the text's insets below: 24 before it, made of an 8 gap, the
        // 12 icon and a 4 gap, and 6 after it.
        const int w = fm.horizontalAdvance(label) + 14 + 16;
        const QRectF pill(rtl ? width() - 12 - w : 12, 12, w, 24);
        QPainterPath path;
        path.addRoundedRect(pill, 12, 12);
        p.fillPath(path, QColor(0, 0, 0, 150));
        const QPixmap icon =
            tintedIcon(QStringLiteral("icons/glyph/icon-web-asset.svg"), Qt::white, 12, devicePixelRatioF());
        p.drawPixmap(QPointF(pill.left() + 8, pill.top() + 6), icon);
        p.setPen(Qt::white);
        p.drawText(pill.adjusted(24, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    }

    // 4. Title and chip, on a band of the palette's colour: over a page's own drawing no one
    // colour of text could be sure to read.
    QFont titleFont = font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::Bold);
    p.setFont(titleFont);
    const QFontMetrics tfm(titleFont);
    // Measured up from the bottom: a 16 margin, the 26 chip, an 8 gap, then the title. With a font
    // height of 20 on the 180 tile the title starts at 110 and the band at 102, running down to
    // the tile's lower edge.
    const QRectF titleRect(16, height() - 16 - 26 - 8 - tfm.height(), width() - 32, tfm.height());
    QColor band = _colors.primary600;
    band.setAlpha(255);
    p.fillRect(QRectF(tile.left(), titleRect.top() - 8, tile.width(), tile.bottom() - titleRect.top() + 8),
               band);
    const QColor ink = textOnTint(band);
    p.setPen(ink);
    // Absolute: a painter in a right-to-left application turns a plain "right" to the left.
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               tfm.elidedText(_page.title, Qt::ElideRight, int(titleRect.width())));
    p.setFont(small);
    const QFontMetrics cfm(small);
    // The chip is 32 wider than its text, so a limit of the width less 64 leaves 16 free on both
    // sides: at 300 the text gets up to 236 and the chip 268.
    const QString chip = cfm.elidedText(chipText(), Qt::ElideRight, width() - 64);
    const int cw = cfm.horizontalAdvance(chip) + 14 + 18;
    const QRectF chipRect(rtl ? width() - 16 - cw : 16, height() - 16 - 26, cw, 26);
    QPainterPath chipPath;
    chipPath.addRoundedRect(chipRect, 13, 13);
    QColor chipFill = _page.isPublic ? QColor(0x69, 0xF0, 0xAE) : ink;
    // At a quarter strength the band shows through the fill, so the chip's colour is judged
    // against the mix of the two.
    chipFill.setAlphaF(0.25f);
    // The public green where it reads on the chip, else the nearest colour that does.
    const QColor chipColor = readableOn(blendColors(chipFill, band, chipFill.alphaF()),
                                        _page.isPublic ? QColor(0x69, 0xF0, 0xAE) : ink);
    p.fillPath(chipPath, chipFill);
    p.setPen(QPen(chipColor, 1));
    p.drawPath(chipPath);
    const QRectF iconBox(chipRect.left() + 8, chipRect.top() + 7, 12, 12);
    if (_page.isPublic) {
        p.drawPixmap(iconBox.topLeft(), tintedIcon(QStringLiteral("icons/glyph/icon-globe.svg"), chipColor,
                                                   12, devicePixelRatioF()));
    } else {
        // A padlock in lines of the chip's colour: the icon set's padlock, shrunk to this size,
        // keeps only a faint half-transparent body.
        p.save();
        p.setPen(QPen(chipColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(iconBox.left() + 1.5, iconBox.top() + 5.5, 9, 6), 1.5, 1.5);
        // Angles count in sixteenths of a degree, so this is the upper half of the ellipse, the
        // padlock's shackle. Its ends come down to 5 pixels below the box's top, just above the
        // body at 5.5.
        p.drawArc(QRectF(iconBox.left() + 3.5, iconBox.top() + 1, 5, 8), 0, 180 * 16);
        p.restore();
    }
    p.setPen(chipColor);
    p.drawText(chipRect.adjusted(24, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, chip);
    p.restore();

    // The frame, and the focus ring for the keyboard.
    p.setPen(QPen(hasFocus() ? QColor(Qt::white) : _colors.border, hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// The tap counts on release and inside the card, so a press can be called off by dragging away
// before letting go.
void PageCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
    QWidget::mouseReleaseEvent(event);
}
