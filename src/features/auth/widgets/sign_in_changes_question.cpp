/*
 * Builds the question, waits for its answer in a coroutine, so the event loop keeps running, and
 * turns the dialog's result code into a HandOver. The owner of the changes being unknown decides
 * both the text and whether a third button, keep, is offered. That button is then passed as the
 * preferred choice; otherwise it is the one that stops the sign-in.
 */
#include "features/auth/widgets/sign_in_changes_question.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/settings_ui.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {
// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), or keeping could not be told
// from the other two answers.
constexpr int kKeep = 2;
}

QCoro::Task<AuthNotifier::HandOver> askAboutForeignChanges(QWidget* asker,
                                                           AuthNotifier::ForeignChanges whose) {
    const Translations& texts = t();
    const bool unknown = whose == AuthNotifier::ForeignChanges::UnknownAccount;
    const QuestionDialog question =
        makeQuestion(asker, QStringLiteral("signInChangesDialog"), texts.signInUnsyncedTitle(),
                     unknown ? texts.signInUnknownChanges() : texts.signInOtherAccountChanges());
    QDialog* dialog = question.dialog;
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* stop = buttons->addButton(texts.cancel(), QDialogButtonBox::RejectRole);
    stop->setObjectName(QStringLiteral("stopSignIn"));
    QPushButton* discard = buttons->addButton(texts.discard(), QDialogButtonBox::AcceptRole);
    discard->setObjectName(QStringLiteral("discardAndSignIn"));
    discard->setStyleSheet(
        readableOnButtonFaces(QStringLiteral("color: #e53935; font-weight: 600;"), dialog->palette()));
    if (unknown) {
        QPushButton* keep = buttons->addButton(texts.keepChanges(), QDialogButtonBox::ActionRole);
        keep->setObjectName(QStringLiteral("keepAndSignIn"));
        // A button with ActionRole sets off neither accepted nor rejected of the button box, so it
        // ends the dialog itself.
        QObject::connect(keep, &QPushButton::clicked, dialog, [dialog] { dialog->done(kKeep); });
        preferSafeChoice(keep, {discard, stop});
    } else {
        preferSafeChoice(stop, {discard});
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    question.column->addWidget(buttons);
    // A dialog that goes unanswered (its window closed) stops the sign-in, as Cancel does.
    const AskedDialog asked(dialog);
    const int result = co_await asked.answer();
    // Discarding needs an explicit Accepted; a result that is neither code becomes Cancel.
    if (result == kKeep)
        co_return AuthNotifier::HandOver::Keep;
    co_return result == QDialog::Accepted ? AuthNotifier::HandOver::Discard : AuthNotifier::HandOver::Cancel;
}
