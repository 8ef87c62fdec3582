#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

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
    // Runs `open`, which opens a menu it makes itself (a screen reader's action on a button whose
    // menu is made when it opens): every menu shown while it runs opens on its first entry.
    static void openingOnFirstEntry(const std::function<void()>& open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppKeyboard(QObject* parent);
    bool handleKey(QWidget* target, QKeyEvent* event);
    void startOnFirstEntry(QMenu* menu);
    static bool scrollSideways(QWidget* viewport, QWheelEvent* event);

    static constexpr const char* kOnFirstEntry = "tolvaneOpenOnFirstEntry";
    // How many openings that start on the first entry are running (they may nest).
    static int s_openingOnFirstEntry;
    // Whether the last press was a key's rather than a mouse button's.
    bool _keysLast = false;
    QElapsedTimer _sinceKey;
};
