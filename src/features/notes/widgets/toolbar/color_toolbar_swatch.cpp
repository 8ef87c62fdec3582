/*
 * Lays out one round button per palette colour and, on a click, sends that colour to the
 * controller as a text or background attribute. Nothing is read back from the selection, so no dot
 * appears as the chosen one. The box behind the dots is painted by the widget itself.
 */
#include "features/notes/widgets/toolbar/color_toolbar_swatch.h"

#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/rich_text_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

const QList<QColor>& ColorToolbarSwatch::dotColors() {
    // Built on the first call and kept, so the returned reference stays valid. The order here is
    // the order of the dots.
    static const QList<QColor> colors{
        QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0xF4, 0x43, 0x36),
        QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xEB, 0x3B), QColor(0x4C, 0xAF, 0x50),
        QColor(0x21, 0x96, 0xF3), QColor(0x3F, 0x51, 0xB5), QColor(0x9C, 0x27, 0xB0)};
    return colors;
}

ColorToolbarSwatch::ColorToolbarSwatch(RichTextController* controller, bool isBackground,
                                       const QColor& boxColor, QWidget* parent)
    : QWidget(parent)
    , _box(boxColor) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    // Each click handler copies this guarded pointer, which turns null when the controller is
    // destroyed; a later click then does nothing.
    QPointer<RichTextController> guard(controller);
    for (const QColor& color : dotColors()) {
        auto* dot = new QToolButton(this);
        dot->setFixedSize(20, 20);
        dot->setCursor(Qt::PointingHandCursor);
        dot->setAccessibleName(color.name());
        // A radius of 10 on a 20 by 20 button makes a circle, and the thin border outlines a dot
        // whose colour is close to the box's.
        dot->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(0,0,0,0.25);"
                           " border-radius: 10px; } QToolButton:focus { border: 2px solid #5B4EE8; }")
                .arg(color.name()));
        const QString hex = QuillToolbar::_colorToHexOpaque(color);
        connect(dot, &QToolButton::clicked, this, [guard, isBackground, hex] {
            if (guard)
                guard->formatSelection(isBackground ? QStringLiteral("background") : QStringLiteral("color"),
                                       hex);
        });
        row->addWidget(dot);
        _dots << dot;
    }
}

void ColorToolbarSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_box);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}
