// Every record editor holds what the user types or pastes at the cap of what an editor makes
// (TextCaps), and says so, so that nothing it saves is refused later by a pull or a backup.
#include "core/database/database_provider.h"
#include "core/utils/text_caps.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_page.h"
#include "shared/widgets/snack_bar.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The text inputs of a shown editor a user types into: single lines and plain text fields.
QList<QWidget*> textInputs(QWidget* page) {
    QList<QWidget*> inputs;
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
        const bool insideAnotherControl =
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget());
        if (e->isVisible() && !e->isReadOnly() && !insideAnotherControl)
            inputs << e;
    }
    for (QPlainTextEdit* e : page->findChildren<QPlainTextEdit*>()) {
        if (e->isVisible() && !e->isReadOnly())
            inputs << e;
    }
    return inputs;
}
} // namespace

class EditorInputCapsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachEditorHoldsItsInputsAtTheirCaps_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("inputs");
        QTest::newRow("note") << QStringLiteral("/workspace/%1/note/add") << 1;
        QTest::newRow("page") << QStringLiteral("/workspace/%1/page/add") << 1;
        QTest::newRow("event") << QStringLiteral("/workspace/%1/event/add") << 2;
        QTest::newRow("alarm") << QStringLiteral("/workspace/%1/alarm/add") << 1;
        QTest::newRow("goal book") << QStringLiteral("/workspace/%1/goal/add") << 1;
        QTest::newRow("timeline") << QStringLiteral("/workspace/%1/timeline/add") << 3;
        QTest::newRow("timing") << QStringLiteral("/workspace/%1/timing/add") << 3;
        QTest::newRow("summary") << QStringLiteral("/workspace/%1/summary/add") << 2;
        QTest::newRow("workspace") << QStringLiteral("/workspace/%1/edit") << 2;
    }
    // A paste of 20,000 characters into each input keeps what its cap allows (a line 200, a text
    // 10,000) and the user reads why.
    void eachEditorHoldsItsInputsAtTheirCaps() {
        QFETCH(QString, route);
        QFETCH(int, inputs);
        AppFixture f(true);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        f.navigator()->go(route.arg(workspaces->state().first().id));
        EditorPage* page = nullptr;
        QTRY_VERIFY((page = f.app->findChild<EditorPage*>()) && page->isVisible() && !page->isLoading());
        AppDatabase* db = f.registry.read(databaseProvider);
        (void)QTest::qWaitFor([db] { return db->operationsInFlight() == 0; }, 2000);

        const QList<QWidget*> found = textInputs(page);
        QCOMPARE(found.size(), inputs);
        const QString pasted(20'000, QLatin1Char('x'));
        for (QWidget* input : found) {
            SnackBar::hideCurrent(page);
            input->setFocus();
            qsizetype cap = 0;
            qsizetype kept = 0;
            if (auto* line = qobject_cast<QLineEdit*>(input)) {
                cap = TextCaps::madeCap(u"title");
                line->insert(pasted);
                kept = line->text().size();
            } else {
                auto* text = static_cast<QPlainTextEdit*>(input);
                cap = TextCaps::madeCap(u"description");
                text->insertPlainText(pasted);
                kept = text->toPlainText().size();
            }
            QCOMPARE(kept, cap);
            SnackBar* told = SnackBar::current(page);
            QVERIFY(told);
            QCOMPARE(told->text(), t().fieldTooLong(cap));
        }
    }
};

TOLVANE_TEST_MAIN(EditorInputCapsTest)
#include "tst_editor_input_caps.moc"
