#include "shared/widgets/dialog_fit.h"

#include "core/utils/window_placement.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {
constexpr char kCheckQueued[] = "dialogFitQueued";

// The frame the window manager draws around the dialog: its own once it has one, else that of
// the window it belongs to (the same manager draws both alike).
QMargins frameAround(const QDialog* dialog) {
    if (dialog->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow* own = dialog->windowHandle();
        own && dialog->isVisible() && !own->frameMargins().isNull())
        return own->frameMargins();
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (owner && owner->windowHandle())
        return owner->windowHandle()->frameMargins();
    return {};
}

const QScreen* screenOf(const QDialog* dialog) {
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (dialog->isVisible() || !owner)
        return dialog->screen();
    return owner->screen();
}

// The item that ends a dialog's column when it is its row of buttons: a button box, or a row of
// nothing but buttons and stretches.
bool isButtonRow(QLayoutItem* item) {
    if (qobject_cast<QDialogButtonBox*>(item->widget()))
        return true;
    QLayout* row = item->layout();
    if (!row)
        return false;
    bool buttons = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* part = row->itemAt(i);
        if (part->spacerItem())
            continue;
        if (!qobject_cast<QAbstractButton*>(part->widget()))
            return false;
        buttons = true;
    }
    return buttons;
}

// The least size the dialog's layout and its own limits allow at `width`.
QSize leastSize(const QDialog* dialog, int width) {
    QSize least = dialog->minimumSize();
    if (const QLayout* layout = dialog->layout()) {
        least = least.expandedTo(layout->totalMinimumSize());
        if (layout->hasHeightForWidth())
            least.setHeight(std::max(least.height(), layout->totalMinimumHeightForWidth(width)));
    }
    return least;
}

// The toolkit's own dialogs arrange and size themselves (a message box fixes its size from its
// text, a file dialog scrolls its lists): they are only kept within the screen.
bool arrangesItself(const QDialog* dialog) {
    return qobject_cast<const QMessageBox*>(dialog) || qobject_cast<const QFileDialog*>(dialog);
}
} // namespace

void DialogFit::install() {
    if (!qApp || qApp->findChild<DialogFit*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new DialogFit(qApp);
}

DialogFit::DialogFit(QObject* parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("dialogFit"));
    qApp->installEventFilter(this);
}

QRect DialogFit::roomFor(const QDialog* dialog) {
    const QScreen* screen = screenOf(dialog);
    if (!screen)
        return {};
    return screen->availableGeometry().marginsRemoved(frameAround(dialog));
}

bool DialogFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || !dialog->isVisible())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Show)
        fitSize(dialog);
    // Once the dialog has settled (placed by the toolkit, by itself or by the window manager, its
    // frame known) and whenever it moves or grows: kept on the screen. One check at a time.
    if (!dialog->property(kCheckQueued).toBool()) {
        dialog->setProperty(kCheckQueued, true);
        QTimer::singleShot(0, dialog, [guard = QPointer<QDialog>(dialog)] {
            if (!guard)
                return;
            guard->setProperty(kCheckQueued, false);
            if (guard->isVisible()) {
                fitSize(guard);
                keepOnScreen(guard);
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

void DialogFit::fitSize(QDialog* dialog) {
    const QRect room = roomFor(dialog);
    if (room.isEmpty())
        return;
    const int width = std::min(dialog->width(), room.width());
    const QSize least = leastSize(dialog, width);
    const bool scrolled = dialog->findChild<QScrollArea*>(QStringLiteral("dialogFitScroll"),
                                                          Qt::FindDirectChildrenOnly) != nullptr;
    QSize wanted = dialog->size();
    if (!scrolled && !arrangesItself(dialog) && dialog->layout() &&
        (least.width() > room.width() || least.height() > room.height())) {
        // Room beside the content for the scroll bar, so that it scrolls one way only.
        const int bar = scrollContent(dialog)->verticalScrollBar()->sizeHint().width();
        wanted.setWidth(std::max(wanted.width(), least.width() + bar));
        wanted.setHeight(std::max(wanted.height(), least.height()));
    }
    // Limits set by hand (a fixed size) give way to the screen.
    const QSize bounded = room.size();
    if (dialog->minimumWidth() > bounded.width() || dialog->minimumHeight() > bounded.height())
        dialog->setMinimumSize(dialog->minimumSize().boundedTo(bounded));
    wanted = wanted.boundedTo(bounded).expandedTo(dialog->minimumSize()).boundedTo(dialog->maximumSize());
    if (wanted != dialog->size())
        dialog->resize(wanted);
}

void DialogFit::keepOnScreen(QDialog* dialog) {
    const QScreen* screen = dialog->screen();
    if (!screen || dialog->isMaximized() || dialog->isFullScreen())
        return;
    const QRect frame = dialog->frameGeometry();
    const QRect inside = WindowPlacementRules::keptOnScreen(frame, screen->availableGeometry());
    if (inside.topLeft() != frame.topLeft())
        dialog->move(dialog->pos() + (inside.topLeft() - frame.topLeft()));
}

QScrollArea* DialogFit::scrollContent(QDialog* dialog) {
    QLayout* content = dialog->layout();
    // The row of buttons that ends the dialog stays below the scrolling part, always in reach.
    QLayoutItem* buttons = nullptr;
    auto* column = qobject_cast<QBoxLayout*>(content);
    if (column && column->direction() == QBoxLayout::TopToBottom && column->count() > 1 &&
        isButtonRow(column->itemAt(column->count() - 1)))
        buttons = column->takeAt(column->count() - 1);
    const QMargins margins = content->contentsMargins();
    const int spacing = std::max(0, content->spacing());

    // The content moves, its layout and all, into a page of the scroll area, as wide as the
    // view; the page and the view paint nothing, so the dialog's own background shows as before.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dialogFitPage"));
    page->setLayout(content);
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("dialogFitScroll"));
    makeClearScroll(scroll, page);

    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);
    if (!buttons)
        return scroll;
    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(margins.left(), spacing, margins.right(), margins.bottom());
    outer->addLayout(foot);
    if (QLayout* row = buttons->layout()) {
        row->setParent(nullptr);
        foot->addLayout(row);
    } else {
        foot->addWidget(buttons->widget());
        delete buttons;
    }
    return scroll;
}
