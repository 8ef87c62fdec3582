/*
 * Builds a dialog from the shortcut table, one grid row per entry, and makes sure a window shows
 * it once. The constructor reads the table and the translations a single time, so the rows keep
 * the language that was current when the dialog was made. showFor is the entry point: it reuses a
 * dialog found under the window and otherwise creates one, which deletes itself on closing.
 */
#include "shared/widgets/shortcuts_dialog.h"

#include "core/utils/shortcut_table.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/dialog_heading.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ShortcutsDialog::ShortcutsDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("shortcutsDialog"));
    setWindowTitle(t().keyboardShortcuts());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(dialogHeading(t().keyboardShortcuts(), this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const Shortcuts::Entry& entry : Shortcuts::table()) {
        QStringList keys;
        for (const QKeySequence& key : entry.keys)
            keys << key.toString(QKeySequence::NativeText);
        // An entry may have several key sequences; they share one label, so two of them read as "A
        // ·  B".
        auto* keyLabel = new QLabel(keys.join(QStringLiteral("  ·  ")), rows);
        keyLabel->setObjectName(QStringLiteral("shortcutKeys"));
        keyLabel->setTextFormat(Qt::PlainText);
        QFont mono = keyLabel->font();
        mono.setBold(true);
        keyLabel->setFont(mono);
        // Key names read left to right in every language.
        keyLabel->setLayoutDirection(Qt::LeftToRight);
        // The table stores a pointer to a translation method, which is called here to get the
        // text.
        auto* what = new QLabel((t().*entry.label)(), rows);
        what->setObjectName(QStringLiteral("shortcutAction"));
        what->setTextFormat(Qt::PlainText);
        what->setWordWrap(true);
        grid->addWidget(keyLabel, row, 0, Qt::AlignTop);
        grid->addWidget(what, row, 1, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // The empty row after the last entry takes the spare height, so a short list stays together at
    // the top.
    grid->setRowStretch(row, 1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(t().close());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(560, 440);
}

ShortcutsDialog* ShortcutsDialog::showFor(QWidget* window) {
    // Asked for from within the list itself, it answers with that list rather than opening a
    // second one over it.
    if (auto* self = qobject_cast<ShortcutsDialog*>(window))
        return self;
    if (window) {
        if (auto* open = window->findChild<ShortcutsDialog*>()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* dialog = new ShortcutsDialog(window);
    // open() returns at once, with the dialog still showing. The returned pointer is good only
    // until the dialog closes, because closing deletes it.
    dialog->open();
    return dialog;
}
