// The page editor against the sync: a pull that changes the open page never overwrites typed,
// unsaved HTML (the other device's version is kept as a copy and the user is told), and without
// unsaved work the editor shows the pulled version.
#include "../page_view_fixture.h"
#include "features/pages/screens/page_add_edit_page.h"
#include "features/pages/widgets/html_source_field.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/ui/pull_from_elsewhere.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTextEdit>

namespace {
struct EditorFixture : PageViewFixture {
    EditorFixture() {
        TestSupport::run(db()->customStatement(QStringLiteral(
            "INSERT INTO workspaces (id, server_id, name, icon, color, created_at, needs_push) "
            "VALUES ('ws_1', 'srv-ws', 'Home', 'home', '#000000', 1, 0)")));
        seed(QStringLiteral("pag_1"), QStringLiteral("<p>Agenda</p>"), false, {}, {}, QStringLiteral("Plan"));
        TestSupport::run(db()->customStatement(QStringLiteral(
            "UPDATE pages SET server_id = 'srv-p1', updated_at = 1600000000 WHERE id = 'pag_1'")));
    }

    void open() {
        TestSupport::run(pages()->loadPages(QStringLiteral("ws_1")));
        editor = new PageAddEditPage(registry, QStringLiteral("ws_1"), QStringLiteral("pag_1"), &window);
        editor->setBackStep([] {});
        editor->setDiscardConfirmation([](QWidget*) { return answered(false); });
        layout->addWidget(editor);
        window.show();
        QTRY_VERIFY(!editor->isLoading());
    }

    // Another device changed the page on the server; this is the pull that brings it, and what
    // the engine then publishes.
    PullReport pull(const QString& html) {
        return pullFromElsewhere(*this, QStringLiteral("pages"),
                                 QJsonObject{{"server_id", "srv-p1"},
                                             {"id", "pag_1"},
                                             {"workspace", "srv-ws"},
                                             {"title", "Plan"},
                                             {"html_content", html},
                                             {"created_at", "2020-09-13T12:26:40Z"},
                                             {"updated_at", "2026-03-07T09:00:00Z"}},
                                 QStringLiteral("2026-03-07T09:00:01Z"));
    }

    QString snack() {
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }

    QList<Page> rows() { return TestSupport::run(db()->select(Query<Page>())); }

    PageAddEditPage* editor = nullptr;
};
} // namespace

class PageEditorSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPullNeverOverwritesUnsavedHtmlNorIsItLost() {
        EditorFixture f;
        f.open();
        f.editor->sourceField()->editor()->setFocus();
        QTest::keyClicks(f.editor->sourceField()->editor(), QStringLiteral("<p>typed here</p>"));
        QVERIFY(f.editor->hasUnsavedChanges());
        QVERIFY(f.sync->unsavedInEditor().contains(QStringLiteral("pages/pag_1")));

        const PullReport report = f.pull(QStringLiteral("<p>from the other device</p>"));
        QCOMPARE(report.copies, (QList<SyncRecordName>{
                                    {QStringLiteral("Page"), QStringLiteral("Plan (from another device)")}}));
        TestSupport::settle(*f.db());
        // The editor keeps what was typed and says where the other version is.
        QVERIFY(f.editor->sourceField()->text().contains(QStringLiteral("typed here")));
        QTRY_VERIFY2(f.snack().contains(QStringLiteral("Plan (from another device)")), qPrintable(f.snack()));
        // The record itself holds the server's version until the typed text is saved over it.
        QCOMPARE(f.row(QStringLiteral("pag_1")).htmlContent, QStringLiteral("<p>from the other device</p>"));

        QTest::mouseClick(f.editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.row(QStringLiteral("pag_1")).htmlContent.contains(QStringLiteral("typed here")));
        QVERIFY(f.row(QStringLiteral("pag_1")).needsPush);
        // Both texts are kept, each once.
        QStringList bodies;
        for (const Page& p : f.rows())
            bodies << p.title + QLatin1Char('=') + p.htmlContent;
        bodies.sort();
        QCOMPARE(bodies,
                 (QStringList{QStringLiteral("Plan (from another device)=<p>from the other device</p>"),
                              QStringLiteral("Plan=<p>typed here</p><p>Agenda</p>")}));
        QVERIFY(f.sync->unsavedInEditor().isEmpty());
    }

    void withoutUnsavedChangesThePulledVersionIsShown() {
        EditorFixture f;
        f.open();
        const PullReport report = f.pull(QStringLiteral("<p>from the other device</p>"));
        QCOMPARE(report.written, 1);
        QVERIFY(report.copies.isEmpty());
        QTRY_COMPARE(f.editor->sourceField()->text(), QStringLiteral("<p>from the other device</p>"));
        QVERIFY(!f.editor->hasUnsavedChanges());
        QCOMPARE(f.rows().size(), 1);
    }
};

TOLVANE_TEST_MAIN(PageEditorSyncTest)
#include "tst_page_editor_sync.moc"
