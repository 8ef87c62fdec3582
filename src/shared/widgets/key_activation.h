#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The keyboard side of a control drawn by hand (a row, card, tile or chip): it takes the focus
// by Tab and by click, Enter, Return or Space runs its tap, and the menu key or Shift+F10 runs
// its long press when it has one; the arrow keys move to the nearest such control of the same
// list in their direction. Owned by the control. Every hand-drawn control that reacts to
// the mouse goes through here, so the keyboard reaches whatever the mouse reaches.
class KeyActivation final : public QObject {
    Q_OBJECT

public:
    static KeyActivation* install(QWidget* control, std::function<void()> onActivate,
                                  std::function<void()> onLongPress = {});

    // The activation installed on the control, or nullptr.
    static KeyActivation* of(const QWidget* control);
    // Runs the tap, as Enter would (a screen reader's press action does this).
    void activate();
    // Whether the control has a long press, and runs it as the menu key would.
    bool hasLongPress() const { return bool(_onLongPress); }
    void longPress();

    void setOnActivate(std::function<void()> onActivate) { _onActivate = std::move(onActivate); }
    void setOnLongPress(std::function<void()> onLongPress) { _onLongPress = std::move(onLongPress); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool moveFocusAlong(QWidget* from, int key);
    KeyActivation(QWidget* control, std::function<void()> onActivate, std::function<void()> onLongPress);

    std::function<void()> _onActivate;
    std::function<void()> _onLongPress;
};
