#pragma once

#include <QStackedWidget>

// Shows `page` in `stack`, which then holds it alone: the other pages leave the stack, kept as they
// were (hidden, still its children). A stack is as tall as the tallest page it holds (its tallest
// for the width, too); holding the open page alone, it takes just the height that page needs.
inline void showAlone(QStackedWidget* stack, QWidget* page) {
    if (stack->indexOf(page) < 0)
        stack->addWidget(page);
    stack->setCurrentWidget(page);
    for (int i = stack->count() - 1; i >= 0; --i) {
        if (stack->widget(i) != page)
            stack->removeWidget(stack->widget(i));
    }
}
