/*
 * Applies one fixed key and value to the selection when clicked. The click does not touch the
 * highlight; that follows from the controller's `changed()` signal, which runs `refresh()` to read
 * the selection's style, so formatting from elsewhere shows too. Painting covers only the
 * highlight and the focus ring, with the icon as a child widget on top.
 */
#include "features/notes/widgets/toolbar/align_button.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>

AlignButton::AlignButton(Registry& registry, RichTextController* controller, const QString& key,
                         const QString& value, const QString& iconName, const QString& iconStyle,
                         const QString& accessibleName, QWidget* parent)
    : QToolButton(parent)
    , _controller(controller)
    , _key(key)
    , _value(value) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a mouse click leaves the focus in the editor, so typing can go on.
    setFocusPolicy(Qt::TabFocus);
    // On or off as it looks: a screen reader hears the state its highlight shows.
    AccessibleControls::setRole(this, QAccessible::CheckBox);
    AccessibleControls::setChosen(this, false);
    setFixedSize(38, 38);
    auto* icon = new ThemedSvgIcon(
        registry, QStringLiteral("assets/icons/ui-multi/") + iconName + QStringLiteral(".svg"), 22,
        std::nullopt, iconStyle, this);
    // Lets presses on the icon through to the button beneath it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    connect(this, &QToolButton::clicked, this, [this] {
        if (_controller)
            _controller->formatSelection(_key, _value);
    });
    connect(controller, &RichTextController::changed, this, &AlignButton::refresh);
    refresh();
}

void AlignButton::refresh() {
    const QJsonObject style = _controller ? _controller->selectionStyle() : QJsonObject();
    // A line without a direction gives an empty string here, which equals neither "ltr" nor "rtl",
    // so both direction buttons stay unlit.
    const bool highlighted = _key == QLatin1String("align")
                                 ? style.contains(QStringLiteral("align"))
                                 : style.value(QStringLiteral("direction")).toString() == _value;
    // `changed()` can arrive often while the cursor moves, so repainting and the accessible state
    // wait for a real difference. The constructor's `setChosen(false)` matches the initial
    // `_highlighted`, which makes skipping the first update correct.
    if (highlighted != _highlighted) {
        _highlighted = highlighted;
        AccessibleControls::setChosen(this, highlighted);
        update();
    }
}

void AlignButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_highlighted) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}
