#include "shared/widgets/plain_scroll_area.h"

#include <QScrollArea>
#include <QScrollBar>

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
