/*
 * Asks the user to confirm a risky step and gives the answer as an awaitable bool.
 * confirmDeletion() supplies the button texts and passes on to confirmAction(), which builds the
 * dialog, waits for its result and turns it into true or false. The dialog is set up so that the
 * button that keeps things as they are is the default and holds the focus.
 */
#include "shared/widgets/confirm_action.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/dialog_answer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

void preferSafeChoice(QPushButton* safe, std::initializer_list<QPushButton*> risky) {
    for (QPushButton* button : risky) {
        // An auto-default button becomes the dialog's default when it gets the focus, so the risky
        // ones give up both properties.
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    safe->setAutoDefault(true);
    safe->setDefault(true);
    // Focus asked for before the dialog is shown takes effect when it opens.
    safe->setFocus(Qt::OtherFocusReason);
}

QString readableOnButtonFaces(const QString& styleSheet, const QPalette& palette) {
    // The style paints a button's face in shades between the palette's button colour and its
    // light and mid tones, pressed or not.
    return readableStyleSheet(styleSheet, {palette.color(QPalette::Button), palette.color(QPalette::Light),
                                           palette.color(QPalette::Midlight), palette.color(QPalette::Mid),
                                           palette.color(QPalette::Light).lighter(125)});
}

namespace {
QDialog* confirmationDialog(QWidget* parent, const QString& heading, const QString& message,
                            const QString& keepText, const QString& actionText) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(heading);
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(heading, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* text = new QLabel(message, dialog);
    // The message may hold characters such as < or &; as plain text they appear as written instead
    // of being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* keep = buttons->addButton(keepText, QDialogButtonBox::RejectRole);
    QPushButton* action = buttons->addButton(actionText, QDialogButtonBox::AcceptRole);
    action->setStyleSheet(readableOnButtonFaces(QStringLiteral("color: #D32F2F;"), dialog->palette()));
    keep->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Done before the dialog is shown: a button box without a default button makes its first
    // accept button the default on showing, which here is the risky one.
    preferSafeChoice(keep, {action});
    return dialog;
}
} // namespace

QCoro::Task<bool> confirmAction(QWidget* parent, QString heading, QString message, QString keepText,
                                QString actionText) {
    const AskedDialog asked(confirmationDialog(parent, heading, message, keepText, actionText));
    const int result = co_await asked.answer();
    // Acceptance counts only if the dialog pointer is still set after the wait; any other outcome
    // is a no.
    co_return result == QDialog::Accepted&& asked.dialog();
}

QCoro::Task<bool> confirmDeletion(QWidget* parent, QString heading, QString message) {
    return confirmAction(parent, std::move(heading), std::move(message), t().cancel(), t().delete_());
}
