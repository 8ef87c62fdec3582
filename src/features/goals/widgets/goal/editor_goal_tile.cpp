/*
 * Shows one goal in one of two forms, chosen at construction: a tick with the text, or a field
 * with confirm and cancel icons. The form has no setter, so switching between them takes a new
 * tile. In the edit form, Return and the confirm icon both pass through confirmEdit(), while
 * Escape and the cancel icon ask to cancel directly. In the view form, taps on the tile and clicks
 * on the tick are reported separately. The tile changes no goal itself; it only emits signals for
 * its owner to act on. The icon button factory here also serves the row for new goals.
 */
#include "features/goals/widgets/goal/editor_goal_tile.h"

#include "core/utils/color_utils.h"
#include "core/utils/text_caps.h"
#include "features/goals/widgets/goal_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/tap_gestures.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

// The parent owns the button and the button owns its icon, so the caller has nothing to delete.
// The margins fit the sizes exactly: 34 less 3 on each side leaves the 28 the icon needs, so a
// change to one of these numbers has to be matched in the others.
QPushButton* goalRowIconButton(Registry& registry, const QString& assetPath, const QString& accessibleName,
                               const QColor& focusColor, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 34);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    // The style removes the normal border, so the dashed one is what shows a keyboard user where
    // the focus is.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                         "QPushButton:focus { border: 1px dashed %1; border-radius: 8px; }")
                              .arg(focusColor.name()));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* icon = new ThemedSvgIcon(registry, assetPath, 28, std::nullopt, std::nullopt, button);
    // The icon lies over the button and would receive the mouse events first; this lets them
    // through to the button beneath.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    return button;
}

EditorGoalTile::EditorGoalTile(Registry& registry, const QString& description, bool completed,
                               const QColor& textColor, bool isEditing, const QColor& backgroundColor,
                               QWidget* parent)
    : QWidget(parent)
    , _description(description)
    , _editing(isEditing)
    , _background(backgroundColor)
    , _text(textColor) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    QFont body = font();
    body.setPixelSize(16);
    // The edit form returns early, so the tick, label and gestures stay null in it, and the field
    // and its two icons stay null in the view form. Callers of the getters have to allow for that.
    if (isEditing) {
        _field = new QLineEdit(description, this);
        _field->setFont(body);
        _field->setFrame(false);
        _field->setAccessibleName(t().goalDescriptionHint());
        _field->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(textColor.name()));
        // A goal's text, held where the new-goal field holds it.
        InputCap::limit(_field, TextCaps::madeCap(u"description"));
        // Lets eventFilter() see Return and Escape before the field does.
        _field->installEventFilter(this);
        row->addWidget(_field, 1);
        _confirm = goalRowIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg"),
                                     t().save(), textColor, this);
        _cancel = goalRowIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-x-circle.svg"),
                                    t().cancel(), textColor, this);
        connect(_confirm, &QPushButton::clicked, this, &EditorGoalTile::confirmEdit);
        connect(_cancel, &QPushButton::clicked, this, &EditorGoalTile::cancelRequested);
        row->addWidget(_confirm);
        row->addWidget(_cancel);
        setFocusProxy(_field);
        return;
    }
    _tick = new QPushButton(this);
    _tick->setFlat(true);
    _tick->setCursor(Qt::PointingHandCursor);
    _tick->setFixedSize(30, 30);
    // A check box named by its goal, ticked when the goal is done.
    AccessibleControls::setRole(_tick, QAccessible::CheckBox);
    AccessibleControls::setChosen(_tick, completed);
    _tick->setAccessibleName(description.isEmpty() ? t().untitledGoal() : description);
    // A done goal fills the box with the text colour and draws the mark in the tile's background
    // colour, so the mark looks cut out. An open goal leaves the box transparent and without a
    // mark.
    _tick->setStyleSheet(
        QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 6px; background: %2;"
                       " color: %3; font-weight: bold; } QPushButton:focus { border-style: dashed; }")
            .arg(textColor.name(), completed ? textColor.name() : QStringLiteral("transparent"),
                 backgroundColor.name()));
    _tick->setText(completed ? QStringLiteral("✓") : QString());
    connect(_tick, &QPushButton::clicked, this, &EditorGoalTile::toggled);
    row->addWidget(_tick, 0, Qt::AlignVCenter);
    auto* label = new ElidedLabel(QString(), 2, this);
    label->setHeightMode(ElidedLabel::Height::AtLeastLines);
    _label = label;
    // The font is copied into the label by setFont(), so the strike-out has to be set before that
    // call.
    body.setStrikeOut(completed);
    label->setFont(body);
    // A done goal's text is softer, as far as it still reads on the tile.
    const QColor color = readableOn(backgroundColor, completed ? withOpacity(textColor, 0.4) : textColor);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setFullText(description.isEmpty() ? t().untitledGoal() : description);
    row->addWidget(label, 1);
    // Strong focus takes both Tab and clicks; paintEvent() draws the dashed outline for it.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(description);
    _gestures = new TapGestures(this);
    connect(_gestures, &TapGestures::tapped, this, &EditorGoalTile::tapped);
    connect(_gestures, &TapGestures::doubleTapped, this, &EditorGoalTile::doubleTapped);
}

// Does nothing in the view form, which has no field. Otherwise the signal carries the trimmed
// text: "  Run 5 km " is saved as "Run 5 km", while three spaces trim to nothing and count as a
// cancel, so an edit cannot blank a goal from here.
void EditorGoalTile::confirmEdit() {
    if (!_field)
        return;
    const QString text = _field->text().trimmed();
    if (text.isEmpty())
        Q_EMIT cancelRequested();
    else
        Q_EMIT saveRequested(text);
}

bool EditorGoalTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Q_EMIT cancelRequested();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            confirmEdit();
            return true;
        }
    }
    // Other keys go on to the field, so ordinary typing is unaffected.
    return QWidget::eventFilter(watched, event);
}

void EditorGoalTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(_text, 1, Qt::DashLine) : Qt::NoPen);
    p.setBrush(_background);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}
