/*
 * Shows an icon widget with a hand-painted label beneath it and runs one callback for both a left
 * click and a keyboard activation. The selection is fixed at construction, so showing another one
 * takes a new item.
 */
#include "app/shell/nav_item.h"

#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "shared/widgets/key_activation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The bar computes the selected icon's contrast from this same strength, so the fade must end on
// it.
constexpr qreal selectedBackground = NavItem::selectedShade;
constexpr int labelHeight = 16;
} // namespace

NavItem::NavItem(QWidget* icon, const QString& label, bool isSelected, const QColor& activeColor,
                 const QColor& textColor, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , _icon(icon)
    , _label(label)
    , _selected(isSelected)
    , _activeColor(activeColor)
    , _textColor(textColor)
    , _onTap(std::move(onTap))
    , _fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    KeyActivation::install(this, [this] {
        if (_onTap)
            _onTap();
    });
    auto* column = new QVBoxLayout(this);
    // The label is no widget; the bottom margin of 6 + 16 = 22 pixels leaves room for painting it.
    column->setContentsMargins(4, 6, 4, 6 + labelHeight);
    column->addWidget(_icon, 0, Qt::AlignCenter);
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    _fade->setDuration(200);
    _fade->setStartValue(0.0);
    _fade->setEndValue(selectedBackground);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _backgroundOpacity = v.toReal();
        update();
    });
    // Without the fade the opacity stays 0 and paintEvent() skips the background.
    if (_selected)
        _fade->start();
}

void NavItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_backgroundOpacity > 0) {
        QColor background = _activeColor;
        background.setAlphaF(static_cast<float>(_backgroundOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 14, 14);
    }
    // One line, made smaller until it fits.
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    const QRect box(4, height() - labelHeight - 8, width() - 8, labelHeight);
    const int natural = QFontMetrics(f).horizontalAdvance(_label);
    // A label 88 pixels wide in a 66-pixel box gets 11 * 66 / 88 = 8 after rounding down. The
    // floor of 6 also keeps the size positive when the box has no width.
    if (natural > box.width() && natural > 0)
        f.setPixelSize(qMax(6, 11 * box.width() / natural));
    p.setFont(f);
    QColor text = _textColor;
    if (!_selected)
        text.setAlphaF(0.6f);
    // Softer when not chosen, as far as it still reads on the bar (and on the chosen item's shade).
    if (_ground.isValid()) {
        // Measured against the finished shade, not the animated one, so the text colour holds
        // still during the fade.
        const QColor shade = withOpacity(_activeColor, _selected ? selectedBackground : 0.0);
        text = readableOn(composited(shade, _ground), text, smallTextRatio);
    }
    p.setPen(text);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, _label);
}

void NavItem::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed widget also receives a release outside it, so dragging off the item cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onTap();
}
