/*
 * Wraps a combo box of fixed font families and applies the picked one to the selection as the
 * "font" attribute. Picks by the user and calls from code both go through `choose()`, which keeps
 * the remembered name, the box and the text in step. The arrow is a separate widget laid over the
 * box and moved by hand on each resize.
 */
#include "features/notes/widgets/toolbar/font_family_dropdown.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPen>

namespace {
// The box's opening chevron in its text colour, drawn with the toolbar icons' line: the style's
// own small arrow loses most of its colour to smoothing and reads faintly on the accent.
class FontBoxChevron final : public QWidget {
public:
    FontBoxChevron(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , _color(color) {
        // Clicks on the arrow fall through to the combo box, which opens its list.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(12, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // With a pen 1.8 wide the round ends reach 0.9 past the points, from 0.6 to 11.4 across,
        // which stays inside the 12 by 8 widget.
        const QPointF points[] = {{1.5, 1.5}, {6, 6}, {10.5, 1.5}};
        p.drawPolyline(points, 3);
    }

private:
    QColor _color;
};
} // namespace

const QStringList& FontFamilyDropdown::families() {
    static const QStringList list{
        QStringLiteral("Roboto"),           QStringLiteral("Open Sans"),    QStringLiteral("Lato"),
        QStringLiteral("Montserrat"),       QStringLiteral("Poppins"),      QStringLiteral("Inter"),
        QStringLiteral("Nunito"),           QStringLiteral("Work Sans"),    QStringLiteral("Quicksand"),
        QStringLiteral("Playfair Display"), QStringLiteral("Merriweather"), QStringLiteral("DM Sans"),
        QStringLiteral("JetBrains Mono"),   QStringLiteral("Fira Code"),    QStringLiteral("Space Grotesk")};
    return list;
}

// Only the combo box joins the layout; the arrow is left out so that it can lie on top of it.
FontFamilyDropdown::FontFamilyDropdown(RichTextController* controller, const QColor& accent,
                                       const QColor& text, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _combo(new QComboBox(this))
    , _chevron(new FontBoxChevron(text, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_combo);
    _combo->setAccessibleName(t().tooltipFontFamily());
    _combo->setToolTip(t().tooltipFontFamily());
    for (const QString& family : families()) {
        _combo->addItem(family);
        QFont f = _combo->font();
        f.setFamilies({family});
        // Shows each name in its own family in the list; `count() - 1` is the entry just added.
        _combo->setItemData(_combo->count() - 1, f, Qt::FontRole);
    }
    _combo->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 6px 10px; min-width: 130px; }"
                       "QComboBox::drop-down { border: none; width: 24px; }"
                       "QComboBox::down-arrow { image: none; }"
                       "QComboBox:focus { border: 2px solid %2; }")
            .arg(accent.name(), text.name()));
    _combo->setCurrentText(_selectedFont);
    // `activated` comes from the user's choice alone, so the `setCurrentText()` calls format
    // nothing by themselves. It also fires when the current entry is picked again, which lets the
    // same font be applied to another selection.
    connect(_combo, &QComboBox::activated, this, [this](int index) { choose(_combo->itemText(index)); });
}

void FontFamilyDropdown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Over the box's drop-down end, at the end the reading direction gives it.
    const int inset = 12;
    // At a width of 150 the arrow, 12 wide, sits at 150 - 12 - 12 = 126, or at 12 when reading
    // runs right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? inset : width() - inset - _chevron->width();
    _chevron->move(x, (height() - _chevron->height()) / 2);
    _chevron->raise();
}

// The box is not editable, so `setCurrentText()` can only select an existing entry; `family` has
// to be one of `families()` for the box to show it.
void FontFamilyDropdown::choose(const QString& family) {
    _selectedFont = family;
    _combo->setCurrentText(family);
    if (_controller)
        _controller->formatSelection(QStringLiteral("font"), family);
}
