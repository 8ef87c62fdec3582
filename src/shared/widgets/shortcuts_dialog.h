#pragma once

#include <QDialog>

// The list of keyboard shortcuts, read from the shortcut table: each action's keys (as the
// system writes them) beside what they do, in the current language. Escape or Close ends it.
class ShortcutsDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutsDialog(QWidget* parent = nullptr);
    // Opens the list over the window, or raises it when it is open already.
    static ShortcutsDialog* showFor(QWidget* window);
};
