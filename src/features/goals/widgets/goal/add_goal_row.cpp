/*
 * Builds the row in which a new goal is typed: a line edit handed in from outside, restyled to sit
 * on the row's own rounded background, followed by a confirm and a cancel icon. Clicks and key
 * presses end in the same two signals, which carry no text, so the receiver reads the field
 * itself. The row neither checks nor clears what was typed.
 */
#include "features/goals/widgets/goal/add_goal_row.h"

#include "core/utils/color_utils.h"
#include "features/goals/widgets/goal/editor_goal_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/field_ink.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

AddGoalRow::AddGoalRow(Registry& registry, QLineEdit* controller, const QColor& textColor,
                       const QColor& backgroundColor, QWidget* parent)
    : QWidget(parent)
    , _field(controller)
    , _background(backgroundColor) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    // Reparenting hands the field to this row: it is destroyed with the row unless it is given
    // another parent first.
    _field->setParent(this);
    QFont body = _field->font();
    body.setPixelSize(16);
    _field->setFont(body);
    _field->setFrame(false);
    _field->setPlaceholderText(t().goalDescriptionHint());
    _field->setAccessibleName(t().goalDescriptionHint());
    QPalette pal = _field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    _field->setPalette(pal);
    _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    setFieldInk(_field, {backgroundColor}, textColor, withOpacity(textColor, 0.5));
    _field->installEventFilter(this);
    row->addWidget(_field, 1);
    _confirm = goalRowIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg"),
                                 t().create(), textColor, this);
    _cancel = goalRowIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-x-circle.svg"),
                                t().cancel(), textColor, this);
    connect(_confirm, &QPushButton::clicked, this, &AddGoalRow::confirmed);
    connect(_cancel, &QPushButton::clicked, this, &AddGoalRow::cancelled);
    row->addWidget(_confirm);
    row->addWidget(_cancel);
    // Giving the row the focus puts the cursor in the field.
    setFocusProxy(_field);
}

bool AddGoalRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return confirms the line, as the check icon does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT confirmed();
            // Returning true ends the event here, so the field does not handle Return too and emit
            // its own returnPressed.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Q_EMIT cancelled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AddGoalRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_background);
    // The one-pixel inset keeps the antialiased edge inside the widget: a row of 200 by 46 paints
    // a box of 198 by 44.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}
