/*
 * Paints chosen menu entries in their own text colour in two passes. QMenu first draws the menu
 * while initStyleOption blanks those entries' text; paintEvent then adds the missing letters from
 * offscreen drawings of each entry. Two free functions serve a plain QMenu instead, through its
 * default entry and a style sheet.
 */
#include "shared/widgets/tinted_menu.h"

#include "core/utils/color_utils.h"

#include <QAction>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

TintedMenu::TintedMenu(QWidget* parent)
    : QMenu(parent) {
}

void TintedMenu::setEntryColor(QAction* action, const QColor& color) {
    if (!action)
        return;
    // Also drops entries whose action has been deleted. Removing before appending leaves at most
    // one colour per action, and an invalid colour just removes the old one.
    _colors.removeIf([action](const auto& entry) { return !entry.first || entry.first == action; });
    if (color.isValid())
        _colors.append({action, color});
    update();
}

QColor TintedMenu::entryColor(const QAction* action) const {
    for (const auto& [entry, color] : _colors)
        if (entry && entry == action)
            return color;
    return {};
}

QColor TintedMenu::letterColor(const QColor& entryColor, const QColor& ground) {
    return readableOn(ground, entryColor);
}

bool TintedMenu::tinted(const QAction* action) const {
    // A disabled entry reads in the menu's disabled colour, as every other one.
    return action && action->isEnabled() && !action->isSeparator() && entryColor(action).isValid();
}

void TintedMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Only while painting: the sizes are measured with the text.
    if (_leaveOutTintedText && tinted(action))
        option->text.clear();
}

QImage TintedMenu::drawnEntry(const QStyleOptionMenuItem& option) const {
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: a 200 by 30 entry at ratio 2 gets a 400 by 60 image.
    QImage image(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-option.rect.topLeft());
    style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    return image;
}

void TintedMenu::paintEvent(QPaintEvent* event) {
    _leaveOutTintedText = true;
    QMenu::paintEvent(event);
    // Reset before the loop below, whose own initStyleOption call needs the text to draw the
    // letters.
    _leaveOutTintedText = false;

    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QColor menuGround = palette().color(backgroundRole());
    for (QAction* action : actions()) {
        if (!tinted(action) || !action->isVisible())
            continue;
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.rect = actionGeometry(action);
        if (option.rect.isEmpty() || !event->region().intersects(option.rect))
            continue;

        // What lies under the letters: the entry's highlight where the entry has one (its middle,
        // drawn without letters), else the menu.
        QStyleOptionMenuItem bare = option;
        bare.text.clear();
        const QImage under = drawnEntry(bare);
        const QPoint middle(under.width() / 2, under.height() / 2);
        // For this format pixel() returns the stored premultiplied value: half-transparent red
        // reads as 128, 0, 0 and must be restored to 255, 0, 0 before it is blended.
        const QColor highlight = QColor::fromRgba(qUnpremultiply(under.pixel(middle)));
        const QColor ground =
            highlight.alpha() == 0 ? menuGround : blendColors(highlight, menuGround, highlight.alphaF());

        // The letters alone: the entry drawn at rest paints no ground of its own, only its text,
        // whose coverage is then filled with the entry's colour.
        option.state &= ~QStyle::State_Selected;
        // With the highlight still in the image, the fill below would turn it into a solid block
        // hiding the letters. `bare` was copied earlier, so it kept the selected state.
        QImage letters = drawnEntry(option);
        QPainter fill(&letters);
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        fill.fillRect(QRect(QPoint(0, 0), option.rect.size()), letterColor(entryColor(action), ground));
        fill.end();
        painter.drawImage(option.rect.topLeft(), letters);
    }
}

void colourDefaultEntry(QMenu* menu, QAction* entry, const QColor& color) {
    const QPalette& palette = menu->palette();
    colourDefaultEntry(menu, entry, color, QString(), palette.color(QPalette::Base),
                       palette.color(QPalette::Highlight));
}

void colourDefaultEntry(QMenu* menu, QAction* entry, const QColor& color, const QString& ownSheet,
                        const QColor& menuGround, const QColor& highlightGround) {
    // A menu has one default action, so a later call for the same menu moves the colour to the new
    // entry.
    menu->setDefaultAction(entry);
    // The added rules follow `ownSheet`, so they win over its rules of equal specificity.
    menu->setStyleSheet(
        ownSheet +
        QStringLiteral(" QMenu::item:default { color: %1; } QMenu::item:default:selected { color: %2; }")
            .arg(readableOn(menuGround, color).name(), readableOn(highlightGround, color).name()));
}
