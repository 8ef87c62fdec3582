#pragma once

#include <QAccessible>
#include <QString>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

// What screen readers are told about the application's controls, for every window at once:
// - a hand-drawn control that a click or the keyboard activates (KeyActivation, TapGestures) is
//   a button with a press action that does what a click does, an "Open" action where a double
//   click opens it, and a "ShowMenu" (or "Edit") action where a long press or right click opens
//   something; it is named by its accessible name, else by its tooltip, else by the first text
//   it shows (the texts after it describe it);
// - every toolkit button's press and toggle do what a click does, and a button that opens a
//   menu offers "ShowMenu", which opens it (on its first entry);
// - a button that stays down, and a card that can be the chosen one, tell their state: a radio
//   button where one of its set alone is on, else a check box;
// - a control with a tooltip but no accessible name is named by its tooltip (and follows it when
//   the tooltip changes with the language);
// - a button that shows only an icon or a symbol and has a name but no tooltip gets its name as
//   its tooltip, so a mouse user can read what it does too.
namespace AccessibleControls {
// Installs both on the running application (once; later calls do nothing).
void install();
// Tells screen readers that a hand-drawn control which can be chosen (a theme card) is the chosen
// one or not.
void setChosen(QWidget* control, bool chosen);
// Tells screen readers what a control is when its class says otherwise: a chip that opens a tab
// is a page tab, a tick is a check box, a row that switches something on and off is a check box
// (its state given by setChosen, else by the button's own).
void setRole(QWidget* control, QAccessible::Role role);
// Tells screen readers that a hand-drawn control is a slider whose Increase and Decrease take
// one step (+1 or -1) as its arrow keys do.
void setSteps(QWidget* control, std::function<void(int)> step);
// Gives a slider that setSteps made a second pair of steps, across the first (a square's other
// axis), offered as two actions that `name` (+1, -1) names in the interface language.
void setStepsAcross(QWidget* control, std::function<void(int)> step, std::function<QString(int)> name);
// Tells screen readers that a control that setSteps made holds a whole number from `minimum` to
// `maximum`: a spin box (a time wheel), or a slider that stays one (a hue strip), whose value they
// read through `current`, and set through `set`. Its steps are its Increase and Decrease. The
// control reports each change of it with valueChanged.
void setValue(QWidget* control, int minimum, int maximum, std::function<int()> current,
              std::function<void(int)> set, QAccessible::Role role = QAccessible::SpinBox);
// Tells screen readers that the value of a control that setValue made has changed.
void valueChanged(QWidget* control);
// Tells screen readers what a button named for what it sets ("Event Date") shows, its value
// ("2026-12-18 12:17"): its name is read with the value, which follows the button's text.
void setShowsValue(QAbstractButton* button);
// Tells screen readers that the long press (or right click) of a hand-drawn control opens its
// editor rather than a menu: it is offered as "Edit".
void setHeldOpensEditor(QWidget* control);
// Tells screen readers that the entries of a list do something when clicked (open what they
// show): each is a list item whose press does what a click on it does.
void setItemsPressable(QAbstractItemView* list);
// The name a screen reader reads for the widget (empty when it has none).
QString nameOf(QWidget* widget);
} // namespace AccessibleControls
