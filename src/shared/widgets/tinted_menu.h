#pragma once

#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <utility>

class QAction;
class QStyleOptionMenuItem;

// A menu some of whose entries read in a colour of their own (a red "Remove"). The application's
// style sheet gives every entry the menu's text colour, whatever the entry asks for, so the
// letters of these entries are painted here: the style lays the entry out and draws it as usual
// (its highlight, padding and place), and its letters are filled with the entry's colour, made
// readable on what lies under them — the menu, or the highlight of the entry under the pointer
// or the keys. The entries stay the menu's own actions: keys, hover and screen readers treat them
// as any other entry.
class TintedMenu final : public QMenu {
    Q_OBJECT

public:
    explicit TintedMenu(QWidget* parent = nullptr);

    // The colour the entry's text is meant to have; an invalid colour gives it the menu's own.
    void setEntryColor(QAction* action, const QColor& color);
    QColor entryColor(const QAction* action) const;
    // The colour its letters are painted in now: the entry's colour, moved just far enough to read
    // at least 4.5:1 on `ground`.
    static QColor letterColor(const QColor& entryColor, const QColor& ground);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool tinted(const QAction* action) const;
    // The entry as the style draws it on a clear image of its size.
    QImage drawnEntry(const QStyleOptionMenuItem& option) const;

    // Held by guarded pointers: an entry deleted (and another made at its address) is no longer
    // the one that was coloured.
    QList<std::pair<QPointer<QAction>, QColor>> _colors;
    // While the menu itself paints, the tinted entries are drawn without their letters.
    bool _leaveOutTintedText = false;
};

// A plain menu's one destructive entry (a red "Delete") read in `color`, as far as it must move to
// read on the menu and on the highlight the pointer and the keys lay on it. Under the
// application's style sheet an entry cannot take a colour of its own; the menu's one default entry
// can, and being the default changes nothing else (arrow keys, Enter and the highlight stay the
// menu's own). The menu's own style sheet is replaced.
void colourDefaultEntry(QMenu* menu, QAction* entry, const QColor& color);
// The same for a menu that paints its own ground and highlight with `ownSheet`: the sheet is kept,
// and the entry reads on `menuGround` and on `highlightGround` (the highlight as laid on the menu).
void colourDefaultEntry(QMenu* menu, QAction* entry, const QColor& color, const QString& ownSheet,
                        const QColor& menuGround, const QColor& highlightGround);
