#include "features/community/widgets/load_failure_view.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

#include <QLabel>

LoadFailureView::LoadFailureView(QWidget* parent, QAbstractButton* button)
    : QWidget(parent)
    , _icon(centredLabel(this))
    , _heading(centredLabel(this))
    , _reason(centredLabel(this)) {
    centreInView(this, {_icon, _heading, _reason}, button);
}

void LoadFailureView::setColors(const QColor& text, const QColor& dim) {
    // The error's red, moved as far as it must to read on the page under it (3:1 for an icon).
    const QColor red = readableOn(palette().color(QPalette::Window), QColor(0xE5, 0x39, 0x35), 3.0);
    _icon->setPixmap(tintedIcon(QStringLiteral("icons/glyph/icon-error.svg"), red, 48, devicePixelRatioF()));
    _heading->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(text.name()));
    _reason->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(dim.name(QColor::HexArgb)));
}
