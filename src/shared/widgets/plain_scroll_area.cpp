#include "shared/widgets/plain_scroll_area.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {
// Moves `bar` the least that shows the span [from, from + length) of its content whole in a view
// `view` long, `margin` beyond each end where that fits; a span longer than the view is centred.
void scrollSpanIntoView(QScrollBar* bar, int from, int length, int view, int margin) {
    const int value = bar->value();
    if (from >= value && from + length <= value + view)
        return;
    if (length + 2 * margin > view)
        bar->setValue(from + length / 2 - view / 2);
    else if (from + length + margin > value + view)
        bar->setValue(from + length + margin - view);
    else
        bar->setValue(from - margin);
}
} // namespace

void makePlainVerticalScroll(QScrollArea* scroll) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
}

void makeClearScroll(QScrollArea* scroll, QWidget* content) {
    makePlainVerticalScroll(scroll);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
}

void stopTabOnlyWhenScrolling(QAbstractScrollArea* scroll) {
    const auto follow = [scroll] {
        const bool scrolls =
            scroll->verticalScrollBar()->maximum() > 0 || scroll->horizontalScrollBar()->maximum() > 0;
        scroll->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    };
    for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::rangeChanged, scroll, follow);
    follow();
}

void scrollIntoView(QScrollArea* scroll, QWidget* child, int xmargin, int ymargin) {
    QWidget* content = scroll->widget();
    if (!content || !content->isAncestorOf(child))
        return;
    const QRect place(child->mapTo(content, QPoint(0, 0)), child->size());
    const QSize view = scroll->viewport()->size();
    // Sideways, the scroll bar's value is the distance scrolled from the content's start: its left
    // edge, or its right edge in a right-to-left layout.
    const int from = scroll->layoutDirection() == Qt::RightToLeft
                         ? content->width() - place.x() - place.width()
                         : place.x();
    scrollSpanIntoView(scroll->horizontalScrollBar(), from, place.width(), view.width(), xmargin);
    scrollSpanIntoView(scroll->verticalScrollBar(), place.y(), place.height(), view.height(), ymargin);
}
