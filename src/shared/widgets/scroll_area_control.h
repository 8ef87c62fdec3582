#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

class QAbstractScrollArea;

// What screen readers are told of a plain scroll area: its viewport, then its scroll bars and its
// corner while they are shown, as the toolkit tells it. A screen reader asks for a child by the
// count it read a moment before; a scroll bar hidden since (a list that got shorter after a sync)
// leaves fewer, and the toolkit's own interface then read past its list and crashed. Here a child
// the area no longer has is none.
class ScrollAreaControl final : public QAccessibleWidget {
public:
    explicit ScrollAreaControl(QAbstractScrollArea* area);

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QWidgetList shownParts() const;
};
