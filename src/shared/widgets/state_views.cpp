#include "shared/widgets/state_views.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void fillWithBusyRing(QWidget* view) {
    auto* ring = new QProgressBar(view);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    (new QVBoxLayout(view))->addWidget(ring, 0, Qt::AlignCenter);
}

void centreInView(QWidget* view, const QList<QWidget*>& labels, QAbstractButton* button) {
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    for (QWidget* label : labels)
        column->addWidget(label);
    if (button) {
        column->addSpacing(12);
        column->addWidget(button, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
}

void keepAboveFoot(QWidget* view, int foot) {
    if (QLayout* layout = view->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setBottom(foot);
        layout->setContentsMargins(margins);
        return;
    }
    QMargins margins = view->contentsMargins();
    margins.setBottom(foot);
    view->setContentsMargins(margins);
}
