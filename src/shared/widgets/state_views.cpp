/*
 * Lays out loading, empty and error views, and keeps their content clear of buttons that float
 * over them. The layout helpers each create the view's layout, so a view is given to one of them
 * and must have no layout yet. keepClearOfFloating attaches an event filter that measures the
 * overlap and raises the bottom margin, so it comes after the layout is in place.
 */
#include "shared/widgets/state_views.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPointer>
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
    // An equal minimum and maximum of 0 puts QProgressBar in its busy state, with no percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    (new QVBoxLayout(view))->addWidget(ring, 0, Qt::AlignCenter);
}

void centreInView(QWidget* view, const QList<QWidget*>& labels, QAbstractButton* button) {
    auto* column = new QVBoxLayout(view);
    // This stretch and the equal one at the end share the spare height, which centres the group.
    column->addStretch(1);
    for (QWidget* label : labels)
        column->addWidget(label);
    if (button) {
        column->addSpacing(12);
        column->addWidget(button, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
}

namespace {
// Follows the view and the buttons floating over it, and moves the view's bottom margin above them.
class FloatingFoot final : public QObject {
public:
    // The view owns this object, so it lives as long as the view. The margin found now is kept as
    // the lower limit, and it is read from the layout if there is one, the same place setBottom
    // writes to.
    FloatingFoot(QWidget* view, const QList<QWidget*>& floating, int gap)
        : QObject(view)
        , _view(view)
        , _gap(gap)
        , _base(view->layout() ? view->layout()->contentsMargins().bottom()
                               : view->contentsMargins().bottom()) {
        view->installEventFilter(this);
        for (QWidget* w : floating) {
            _floating << w;
            w->installEventFilter(this);
        }
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Finds the deepest overlap of the floating buttons, comparing both sides in window
    // coordinates.
    void follow() {
        QWidget* window = _view->window();
        const QRect view(_view->mapTo(window, QPoint()), _view->size());
        int foot = 0;
        for (const QPointer<QWidget>& w : std::as_const(_floating)) {
            // isHidden rather than isVisible lets a button count before its window is shown. One
            // in another window has no common coordinates here, and a destroyed one reads as null.
            if (!w || w->isHidden() || w->window() != window)
                continue;
            const QRect over(w->mapTo(window, QPoint()), w->size());
            // A button beside the view or below it covers nothing of it.
            if (over.right() < view.left() || over.left() > view.right() || over.top() > view.bottom())
                continue;
            // For a view covering rows 0 to 599, a button starting at 536 and a gap of 8, the
            // margin is 599 + 1 - 536 + 8 = 72.
            foot = qMax(foot, view.bottom() + 1 - over.top() + _gap);
        }
        setBottom(qMax(_base, foot));
    }

    void setBottom(int bottom) {
        if (QLayout* layout = _view->layout()) {
            QMargins margins = layout->contentsMargins();
            // Writing only a changed margin ends the loop: a new margin can resize the view, and
            // that resize calls follow again.
            if (margins.bottom() != bottom) {
                margins.setBottom(bottom);
                layout->setContentsMargins(margins);
            }
            return;
        }
        QMargins margins = _view->contentsMargins();
        if (margins.bottom() != bottom) {
            margins.setBottom(bottom);
            _view->setContentsMargins(margins);
        }
    }

    QWidget* _view;
    // Buttons may be destroyed before the view, so they are held by guarded pointers.
    QList<QPointer<QWidget>> _floating;
    int _gap;
    int _base;
};
} // namespace

void keepClearOfFloating(QWidget* view, const QList<QWidget*>& floating, int gap) {
    new FloatingFoot(view, floating, gap);
}
