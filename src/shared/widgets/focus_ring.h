#pragma once

#include <QPointer>
#include <QWidget>

// The one visible keyboard-focus indicator of the application: while the user moves through
// the controls with the keyboard, a two-tone ring (the palette's text colour inside a band of
// its page colour) surrounds the focused control, so it shows on every palette, light or dark,
// and on every control, drawn by the toolkit or by hand. A mouse press hides it until the
// keyboard moves the focus again. Pages holding the focus themselves (a page takes it when it
// is shown) get no ring; only controls that Tab can reach do.
//
// One is laid over the root view; it follows the focused control as it moves, scrolls or
// resizes, and is clipped to the part of the control that is visible.
class FocusRing final : public QWidget {
    Q_OBJECT

public:
    // WhileKeyboard: the ring shows once the keyboard moves the focus (the main window).
    // FromStart: it shows at once, until a mouse press (a dialog, whose focused button Space or
    // Enter presses the moment it opens).
    enum class Shown { WhileKeyboard, FromStart };

    explicit FocusRing(QWidget* host, Shown shown = Shown::WhileKeyboard);
    ~FocusRing() override;

    // The control the ring surrounds now, or nullptr when none is shown.
    QWidget* target() const { return isVisible() ? _target.data() : nullptr; }
    // Where the ring surrounds the control, in the host's coordinates (empty when not shown).
    QRect ringRect() const;

    static constexpr int kWidth = 2;
    static constexpr int kHalo = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleUpdate();
    void follow();

    QWidget* _host;
    QPointer<QWidget> _target;
    QRect _targetRect;
    bool _keyboard = false;
    bool _updateQueued = false;
};
