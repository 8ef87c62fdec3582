#include "shared/widgets/plain_scroll_area.h"

#include <QScrollArea>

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
