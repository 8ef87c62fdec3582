#pragma once

#include <QElapsedTimer>
#include <QObject>

class QKeyEvent;
class QMenu;
class QWheelEvent;
class QWidget;

// The keyboard rules every window of the application shares, installed once on the application:
// - Return and keypad Enter press a focused push or tool button, as Space does (the toolkit
//   leaves Return to a dialog's default button only);
// - the shortcuts list opens on its keys from the shortcut table (F1, Ctrl+/);
// - a dialog shows the focus ring around its focused button from the moment it opens, so the
//   button that Space or Enter would press is always visible;
// - the mouse wheel scrolls a strip that can only scroll sideways (a tab strip);
// - a menu opened from the keyboard opens with its first entry marked as the keys' entry, so the
//   keys, the eye and a screen reader all start on it (opened by the mouse, none is marked).
class AppKeyboard final : public QObject {
    Q_OBJECT

public:
    // Installs the rules on the running application (once; later calls do nothing).
    static void install();
    // Opens `menu`, the next time it shows, on its first entry as the keys would (for a menu a
    // screen reader's action opens).
    static void openOnFirstEntry(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppKeyboard(QObject* parent);
    bool handleKey(QWidget* target, QKeyEvent* event);
    void startOnFirstEntry(QMenu* menu);
    static bool scrollSideways(QWidget* viewport, QWheelEvent* event);

    static constexpr const char* kOnFirstEntry = "tolvaneOpenOnFirstEntry";
    // Whether the last press was a key's rather than a mouse button's.
    bool _keysLast = false;
    QElapsedTimer _sinceKey;
};
