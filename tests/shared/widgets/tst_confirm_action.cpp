#include "shared/widgets/confirm_action.h"
#include "shared/widgets/settings_ui.h"
#include "support/test_main.h"
#include "support/ui/question_keys.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>

class ConfirmActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A question whose dialog goes with its window, never answered, answers no: the coroutine
    // that asked ends instead of waiting for good.
    void aQuestionWhoseDialogGoesUnansweredIsANo() {
        auto window = std::make_unique<QWidget>();
        window->show();
        const QuestionDialog question = makeQuestion(window.get(), QStringLiteral("question"),
                                                     QStringLiteral("Title"), QStringLiteral("Sure?"));
        std::optional<bool> answer;
        [](QuestionDialog question, std::optional<bool>& answer) -> QCoro::Task<> {
            answer = co_await askYesNo(question.dialog, question.column,
                                       {QStringLiteral("Cancel"), QStringLiteral("no")},
                                       {QStringLiteral("Delete"), QStringLiteral("yes")});
        }(question, answer);
        QTRY_VERIFY(question.dialog->isVisible());
        window.reset();
        QTRY_COMPARE(answer, std::optional<bool>(false));
    }

    void onlyTheActionConfirms_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("action") << QStringLiteral("Delete") << true;
        QTest::newRow("keep") << QStringLiteral("Cancel") << false;
        QTest::newRow("enter takes the default") << QStringLiteral("Enter") << false;
        QTest::newRow("escape") << QStringLiteral("Escape") << false;
        QTest::newRow("enter after moving to the action") << QStringLiteral("Tab, Enter") << false;
    }
    void onlyTheActionConfirms() {
        QFETCH(QString, answer);
        QFETCH(bool, confirmed);
        QWidget parent;
        parent.show();
        // Opened, not run: the question is there when the call returns.
        QCoro::Task<bool> asked =
            confirmAction(&parent, QStringLiteral("Delete page"), QStringLiteral("Delete <b>Plans</b>?"),
                          QStringLiteral("Cancel"), QStringLiteral("Delete"));
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!asked.isReady());
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("Delete page"), QStringLiteral("Delete <b>Plans</b>?")}));
        if (answer == QStringLiteral("Enter")) {
            // Where the keyboard is when the question opens: the choice that keeps things.
            QCOMPARE(qobject_cast<QPushButton*>(dialog->focusWidget())->text(), QStringLiteral("Cancel"));
            pressEnterOnQuestion(dialog);
        } else if (answer == QStringLiteral("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (answer == QStringLiteral("Tab, Enter")) {
            // The action never becomes the default, even with the focus on it.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            QVERIFY(!qobject_cast<QPushButton*>(dialog->focusWidget())->isDefault());
            pressEnterOnQuestion(dialog);
        } else {
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == answer)
                    button->click();
            }
        }
        const QPointer<QDialog> answered(dialog);
        QCOMPARE(TestSupport::run(std::move(asked)), confirmed);
        // The question goes once answered.
        QTRY_VERIFY(!answered);
    }

    // A question whose parent goes while it is open goes with it and answers no, from the event
    // loop: whoever waits on it ends without reading the parent.
    void aQuestionGoesWithItsParentAndAnswersNo() {
        auto parent = std::make_unique<QWidget>();
        parent->show();
        std::optional<bool> answer;
        [](QWidget* parent, std::optional<bool>& answer) -> QCoro::Task<> {
            answer =
                co_await confirmAction(parent, QStringLiteral("Discard changes?"), QStringLiteral("Sure?"),
                                       QStringLiteral("Keep Editing"), QStringLiteral("Discard"));
        }(parent.get(), answer);
        const QPointer<QDialog> question(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
        QVERIFY(question && question->isVisible());
        parent.reset();
        QVERIFY(!question);
        QVERIFY(!answer);
        QTRY_COMPARE(answer, std::optional<bool>(false));
    }
};

TOLVANE_TEST_MAIN(ConfirmActionTest)
#include "tst_confirm_action.moc"
