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

void LabelDirection::follow(QLabel* label) {
    Qt::Alignment asked = label->alignment();
    // Placed here before and not changed since: the direction may have changed, so the side is
    // worked out again from what was asked.
    const QVariant placed = label->property(kPlaced);
    if (placed.isValid() && placed.toInt() == int(asked))
        asked = Qt::Alignment(label->property(kAsked).toInt());
    if ((asked & Qt::AlignAbsolute) || (asked & (Qt::AlignHCenter | Qt::AlignJustify))) {
        label->setProperty(kPlaced, QVariant());
        return;
    }
    const Qt::Alignment absolute =
        QStyle::visualAlignment(label->layoutDirection(), asked) | Qt::AlignAbsolute;
    label->setProperty(kAsked, int(asked));
    label->setProperty(kPlaced, int(absolute));
    if (label->alignment() != absolute)
        label->setAlignment(absolute);
}

bool LabelDirection::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::LayoutDirectionChange)
        return false;
    if (auto* label = qobject_cast<QLabel*>(watched))
        follow(label);
    return false;
}
