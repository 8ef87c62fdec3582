#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QKeyEvent;
class Translations;

// The keys the whole application answers to, in one table: the key handling reads it to decide
// what a key press does, and the shortcuts list (F1) shows it, so the two never disagree.
namespace Shortcuts {
enum class Action {
    ShowShortcuts,
    Activate,
    Back,
    NextControl,
    MoveWithin,
    ItemMenu,
    Save,
    Refresh,
    Bold,
    Italic,
    Underline,
};

struct Entry {
    Action action;
    QList<QKeySequence> keys;
    // What the list says the keys do.
    QString (Translations::*label)() const;
};

const QList<Entry>& table();
const QList<QKeySequence>& keys(Action action);
// Whether the key press is one of the action's keys. The keypad's Enter counts as Return and
// a held key's repeats never count, so one press does one thing.
bool matches(Action action, const QKeyEvent* event);
} // namespace Shortcuts
