/*
 * Builds the titled cards of the settings list and the rows in them. The section first flattens
 * its page and card colours to what the eye sees, then hands each row the resulting ground,
 * against which the row picks readable colours for its texts and icons. Mouse and keyboard both
 * end in the row's tap(), which runs the item's callback. Hovering only toggles a flag and
 * repaints.
 */
#include "features/settings/widgets/section_creator.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/heading_style.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// How strongly a row under the pointer is tinted with the text colour.
constexpr double kHoverTint = 0.06;

class Divider final : public QWidget {
public:
    Divider(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , _color(color) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Under the texts, not the icon: the icon sits at the start of the reading direction.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The 56 pixels match a row's start margin, icon and spacing (16 + 24 + 16), so a change
        // to the row's layout has to be repeated here. In a card 400 wide the line runs from 56 to
        // 388, or from 12 to 344 when reading right to left.
        p.fillRect(rect().adjusted(rtl ? 12 : 56, 0, rtl ? -56 : -12, 0), _color);
    }

private:
    QColor _color;
};
} // namespace

SectionCreator::SectionCreator(Registry& registry, const QString& title, const QList<SettingsItem>& items,
                               const SectionColors& colors, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // A translucent page colour is laid over white first, because contrast has to be measured
    // against the colour that is really seen.
    const QColor page = blendColors(colors.page, QColor(Qt::white), colors.page.alphaF());
    const QColor faint = readableOn(page, withOpacity(colors.text, 0.7), smallTextRatio);
    auto* heading = styledLabel(title, 12, 600, faint, this);
    heading->setObjectName(QStringLiteral("sectionHeading"));
    // The inset first: the heading style adds the room its marks need at the top to the margins.
    heading->setContentsMargins(8, 0, 0, 0);
    HeadingStyle::apply(heading, title, QFont::PercentageSpacing, 100);
    column->addWidget(heading);

    auto* card = new RoundedPanel(this);
    card->setFill(colors.card);
    card->setRadius(14);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Dividers go before each row but the first, so a card with one item has none and no line
        // touches the card's edge.
        if (i > 0)
            rows->addWidget(new Divider(colors.divider, card));
        // The row gets the card's colour as it looks over the page, not the raw card colour, which
        // may be translucent.
        rows->addWidget(new SettingsRow(registry, items.at(i), colors.text,
                                        blendColors(colors.card, page, colors.card.alphaF()), card));
    }
    column->addWidget(card);
}

SettingsRow::SettingsRow(Registry& registry, const SettingsItem& item, const QColor& text,
                         const QColor& ground, QWidget* parent)
    : QWidget(parent)
    , _onTap(item.onTap)
    , _title(item.title)
    , _subtitle(item.subtitle.value_or(QString()))
    , _text(text) {
    setObjectName(QStringLiteral("settingsRow_") + item.name);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item.title);
    setAccessibleDescription(_subtitle);
    KeyActivation::install(this, [this] { tap(); });
    // An item without a value stays an ordinary row; one that holds false is still a check box,
    // only unchecked.
    if (item.switchedOn) {
        AccessibleControls::setRole(this, QAccessible::CheckBox);
        AccessibleControls::setChosen(this, *item.switchedOn);
    }
    // What counts is whether a subtitle is present, not its text: an empty one still gets the
    // taller row and its own label.
    setMinimumHeight(item.subtitle ? 60 : 50);
    // Everything reads on the row's card, and on it under the pointer's faint tint.
    const QList<QColor> grounds{ground, blendColors(text, ground, kHoverTint)};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(16);
    if (const auto* svg = std::get_if<SettingsItem::SvgIcon>(&item.icon))
        row->addWidget(new ThemedSvgIcon(registry, svg->asset, 24.0, std::nullopt, svg->style, this));
    else
        row->addWidget(
            new GlyphIcon(std::get<GlyphIcon::Glyph>(item.icon), readableOn(grounds, text, 3.0), 24, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(item.title, 15, 500, readableOn(grounds, text), this));
    if (item.subtitle) {
        auto* subtitle = styledLabel(*item.subtitle, 12, 400,
                                     readableOn(grounds, withOpacity(text, 0.65), smallTextRatio), this);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    row->addWidget(
        new GlyphIcon(GlyphIcon::Glyph::Chevron, readableOn(grounds, withOpacity(text, 0.5), 3.0), 20, this));
}

void SettingsRow::tap() {
    // An item may come without a callback, and calling an empty std::function would throw.
    if (_onTap)
        _onTap();
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
    // The position is relative to the row, so a press dragged off it and released elsewhere runs
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsRow::enterEvent(QEnterEvent* event) {
    _hover = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent* event) {
    _hover = false;
    update();
    QWidget::leaveEvent(event);
}

void SettingsRow::paintEvent(QPaintEvent*) {
    if (!_hover)
        return;
    QPainter p(this);
    // The constructor chose the text colours for this very tint. Both places must keep using
    // kHoverTint, or the contrast is worked out for a ground that is not painted.
    p.fillRect(rect(), withOpacity(_text, kHoverTint));
}
