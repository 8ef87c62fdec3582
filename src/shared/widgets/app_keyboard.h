#pragma once

#include <QObject>

class QKeyEvent;
class QWheelEvent;
class QWidget;

// The keyboard rules every window of the application shares, installed once on the application:
// - Return and keypad Enter press a focused push or tool button, as Space does (the toolkit
//   leaves Return to a dialog's default button only);
// - the shortcuts list opens on its keys from the shortcut table (F1, Ctrl+/);
// - a dialog shows the focus ring around its focused button from the moment it opens, so the
//   button that Space or Enter would press is always visible;
// - the mouse wheel scrolls a strip that can only scroll sideways (a tab strip).
class AppKeyboard final : public QObject {
    Q_OBJECT

public:
    // Installs the rules on the running application (once; later calls do nothing).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppKeyboard(QObject* parent);
    bool handleKey(QWidget* target, QKeyEvent* event);
    static bool scrollSideways(QWidget* viewport, QWheelEvent* event);
};
