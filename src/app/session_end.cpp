#include "app/session_end.h"

#include "core/router/ui/root_navigator.h"
#include "shared/widgets/editor_page.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {
// Everything that asks or offers a choice over the window: modal questions and pickers, menus
// and pop-ups, sheets and tool windows. A question closed so answers as cancelled.
void closeEveryChoice(const QWidget* window) {
    // A pop-up (a menu, a drop-down's list) closes at once; one closing may open none, but it may
    // leave its parent menu as the next.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> open;
    for (QWidget* w : windows) {
        if (w != window && w->isVisible())
            open << w;
    }
    for (const QPointer<QWidget>& w : std::as_const(open)) {
        if (!w || !w->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w.data())) {
            dialog->reject();
            continue;
        }
        const Qt::WindowType type = w->windowType();
        if (qobject_cast<QMenu*>(w.data()) || type == Qt::Popup || type == Qt::Dialog || type == Qt::Sheet ||
            type == Qt::Tool)
            w->close();
    }
}

QList<QPointer<EditorPage>> editorsOf(const QWidget* window) {
    QList<QPointer<EditorPage>> editors;
    if (!window)
        return editors;
    for (EditorPage* editor : window->findChildren<EditorPage*>())
        editors << editor;
    return editors;
}
} // namespace

namespace SessionEnd {

void keepTypedWork(QWidget* window) {
    // What is typed first: a question closing may move the editor it was asked for.
    for (const QPointer<EditorPage>& editor : editorsOf(window)) {
        if (editor)
            editor->keepTypedWork();
    }
    closeEveryChoice(window);
}

void leaveWithoutAsking(QWidget* window) {
    // Each editor keeps its draft as it goes unasked (EditorPage::leaveUnasked).
    if (window) {
        for (RootNavigator* navigator : window->findChildren<RootNavigator*>())
            navigator->leaveUnasked();
    }
    closeEveryChoice(window);
}

} // namespace SessionEnd
