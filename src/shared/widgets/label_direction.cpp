#include "shared/widgets/label_direction.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>

namespace {
// The alignment the label's own code asked for, and the absolute one put in its place.
constexpr char kAsked[] = "tolvaneAskedAlignment";
constexpr char kPlaced[] = "tolvanePlacedAlignment";
} // namespace

void LabelDirection::install() {
    if (!qApp || qApp->findChild<LabelDirection*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new LabelDirection(qApp);
}

LabelDirection::LabelDirection(QObject* parent)
    : QObject(parent) {
    qApp->installEventFilter(this);
}

Qt::Alignment LabelDirection::placedFor(Qt::LayoutDirection direction, Qt::Alignment asked) {
    if ((asked & Qt::AlignAbsolute) || (asked & (Qt::AlignHCenter | Qt::AlignJustify)))
        return asked;
    return QStyle::visualAlignment(direction, asked) | Qt::AlignAbsolute;
}

void LabelDirection::follow(QLabel* label) {
    Qt::Alignment asked = label->alignment();
    // Placed here before and not changed since: the direction may have changed, so the side is
    // worked out again from what was asked.
    const QVariant placed = label->property(kPlaced);
    const bool wasPlaced = placed.isValid() && placed.toInt() == int(asked);
    if (wasPlaced)
        asked = Qt::Alignment(label->property(kAsked).toInt());
    // Left to right, a label the toolkit places by its text's own direction stands where the
    // interface starts (only a right-to-left text would not, and those are written into
    // PlainTextLabel), so the labels of a left-to-right start are left as they are.
    if (label->layoutDirection() == Qt::LeftToRight) {
        if (wasPlaced) {
            label->setProperty(kPlaced, QVariant());
            label->setAlignment(asked);
        }
        return;
    }
    const Qt::Alignment absolute = placedFor(label->layoutDirection(), asked);
    if (absolute == asked) {
        label->setProperty(kPlaced, QVariant());
        return;
    }
    label->setProperty(kAsked, int(asked));
    label->setProperty(kPlaced, int(absolute));
    if (label->alignment() != absolute)
        label->setAlignment(absolute);
}

bool LabelDirection::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::LayoutDirectionChange)
        return false;
    auto* label = qobject_cast<QLabel*>(watched);
    // A label first shown left to right has nothing to change (see follow).
    if (label && (type == QEvent::LayoutDirectionChange || label->layoutDirection() == Qt::RightToLeft))
        follow(label);
    return false;
}
