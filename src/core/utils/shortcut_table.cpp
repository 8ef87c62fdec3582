/*
 * Holds the actions with their key sequences and labels, and tests key events against them.
 * matches() first brings an event into the form the table uses, then compares it with each
 * sequence that keys() finds for the action. A label is a pointer to a Translations method, so its
 * text is fetched when asked for and not fixed when the table is built.
 */
#include "core/utils/shortcut_table.h"

#include "i18n/translations.h"

#include <QKeyEvent>

namespace Shortcuts {

const QList<Entry>& table() {
    // Built on the first call and kept, so the references handed out here and by keys() stay
    // valid. Save to Underline take the platform's standard bindings, which differ between
    // systems.
    static const QList<Entry> entries = {
        {Action::ShowShortcuts,
         {QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Slash)},
         &Translations::shortcutShowList},
        {Action::Activate,
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)},
         &Translations::shortcutActivate},
        {Action::Back, {QKeySequence(Qt::Key_Escape)}, &Translations::shortcutBack},
        {Action::NextControl,
         {QKeySequence(Qt::Key_Tab), QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
         &Translations::shortcutNextControl},
        {Action::MoveWithin,
         {QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Left),
          QKeySequence(Qt::Key_Right)},
         &Translations::shortcutMoveWithin},
        {Action::ItemMenu,
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)},
         &Translations::shortcutItemMenu},
        {Action::Save, QKeySequence::keyBindings(QKeySequence::Save), &Translations::tooltipSave},
        {Action::Refresh, QKeySequence::keyBindings(QKeySequence::Refresh), &Translations::tooltipRefresh},
        {Action::Bold, QKeySequence::keyBindings(QKeySequence::Bold), &Translations::tooltipBold},
        {Action::Italic, QKeySequence::keyBindings(QKeySequence::Italic), &Translations::tooltipItalic},
        {Action::Underline, QKeySequence::keyBindings(QKeySequence::Underline),
         &Translations::tooltipUnderline},
    };
    return entries;
}

const QList<QKeySequence>& keys(Action action) {
    for (const Entry& entry : table()) {
        if (entry.action == action)
            return entry.keys;
    }
    // An action without an entry still needs a list that outlives the call, as a reference is
    // returned.
    static const QList<QKeySequence> none;
    return none;
}

bool matches(Action action, const QKeyEvent* event) {
    if (event->isAutoRepeat())
        return false;
    int key = event->key();
    // On layouts that put the slash on a shifted key, Ctrl+/ arrives with Shift.
    Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, while the table lists it as Tab with
    // Shift.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    if (key == Qt::Key_Slash)
        mods &= ~Qt::ShiftModifier;
    // The comparison is exact, modifiers included: Ctrl+Shift+F1 does not count as F1.
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key)));
    for (const QKeySequence& candidate : keys(action)) {
        if (candidate == pressed)
            return true;
    }
    return false;
}

} // namespace Shortcuts
