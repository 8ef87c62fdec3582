#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/timings/screens/timing_page.h"
#include "features/timings/widgets/timing/slot_grid.h"
#include "features/timings/widgets/timing/unslotted_area.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

class SmallWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In a small window (600x500, and a 1400x900 screen at scale factor 2, 700x450 to the
    // application) the timings tab gives most of its height to the slot grid: its header and the
    // unslotted timings yield first, the grid scrolls, and the unslotted area's empty text shows
    // whole. The tab itself keeps room enough under the workspace's header.
    void theTimingsGridKeepsMostOfTheHeight_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("600x500") << QSize(600, 500);
        QTest::newRow("scale factor 2 on 1400x900") << QSize(700, 450);
    }
    void theTimingsGridKeepsMostOfTheHeight() {
        QFETCH(QSize, window);
        AppFixture f(true, nullptr, window);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        f.registry.read(selectedWorkspaceTabProvider)->set(6);
        f.navigator()->go(RoutePaths::workspace(workspaces->state().first().id));
        TimingPage* page = nullptr;
        QTRY_VERIFY((page = f.app->findChild<TimingPage*>()) && page->isVisible() && page->grid());
        AppDatabase* db = f.registry.read(databaseProvider);
        QTRY_COMPARE(db->operationsInFlight(), 0);
        QTest::qWait(300);
        QScrollArea* body = page->grid()->scrollArea();
        // The grid: its hours and its scrolling slots.
        const int gridHeight = page->grid()->height();
        const int pageHeight = page->height();
        QVERIFY2(
            gridHeight * 2 >= pageHeight,
            qPrintable(QStringLiteral("the grid shows %1 px of the tab's %2 (%3 for the header, %4 for the "
                                      "unslotted area)")
                           .arg(gridHeight)
                           .arg(pageHeight)
                           .arg(page->datePill()->parentWidget()->height())
                           .arg(page->unslottedArea()->height())));
        // The slot rows take a third of the window at least (the workspace's header, tabs and
        // member filter above the tab scroll away rather than squeezing them), and the rest
        // scrolls.
        QVERIFY2(body->viewport()->height() * 3 >= f.app->height(),
                 qPrintable(QStringLiteral("%1 px of slot rows in a window %2 px high")
                                .arg(body->viewport()->height())
                                .arg(f.app->height())));
        QVERIFY(body->widget()->height() <= gridHeight || body->verticalScrollBar()->maximum() > 0);
        QLabel* empty = page->unslottedArea()->emptyLabel();
        QVERIFY(empty->isVisible());
        const int wanted =
            empty->hasHeightForWidth() ? empty->heightForWidth(empty->width()) : empty->sizeHint().height();
        QVERIFY2(empty->height() >= wanted,
                 qPrintable(QStringLiteral("%1 < %2").arg(empty->height()).arg(wanted)));
    }

    // At scale factor 2 on a 1400x900 screen (700x450 to the application) the note editor keeps
    // room to write, some ten lines of its text, rather than squeezing the paper between the
    // toolbar and the bottom bar: what does not fit in the window scrolls.
    void theNoteEditorKeepsRoomToWrite() {
        AppFixture f(true, nullptr, QSize(700, 450));
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        f.navigator()->go(RoutePaths::workspace(workspaces->state().first().id) +
                          QStringLiteral("/note/add"));
        NoteAddEditPage* page = nullptr;
        QTRY_VERIFY((page = f.app->findChild<NoteAddEditPage*>()) && page->isVisible() && page->editor());
        QTest::qWait(300);
        NoteTextEdit* editor = page->editor();
        const int lines =
            editor->viewport()->height() / QFontMetrics(editor->document()->defaultFont()).lineSpacing();
        QVERIFY2(lines >= 10, qPrintable(QStringLiteral("%1 lines in view").arg(lines)));
        // The window stays as small as the screen: the editor scrolls, it does not push it taller.
        QCOMPARE(f.app->height(), 450);
    }

    // For looking at: the main screens in Spanish, Portuguese and Arabic, in a light palette and a
    // dark one, at 600x500 (run with QT_SCALE_FACTOR=2 for the doubled scale), written to
    // $TOLVANE_SCREENSHOTS.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("palette");
        for (const char* language : {"es", "pt", "ar"}) {
            for (const char* palette : {"golden", "arctic"})
                QTest::addRow("%s-%s", language, palette)
                    << QString::fromLatin1(language) << QString::fromLatin1(palette);
        }
    }
    void screenshots() {
        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        QFETCH(QString, language);
        QFETCH(QString, palette);
        AppFixture f(true, nullptr, QSize(600, 500));
        const auto english = qScopeGuard([&f] {
            f.languageCode.set(QStringLiteral("en"));
            TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        });
        f.languageCode.set(language);
        TestSupport::run(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(language)));
        f.registry.read(currentPaletteIdProvider)->set(palette);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        const QString workspace = RoutePaths::workspace(workspaces->state().first().id);
        const QString prefix = QStringLiteral("small-%1-%2-x%3-")
                                   .arg(language, palette)
                                   .arg(qgetenv("QT_SCALE_FACTOR").isEmpty() ? 1 : 2);
        const auto shoot = [&](const QString& name) {
            QTest::qWait(300);
            QVERIFY(f.app->grab().save(QDir(folder).filePath(prefix + name + QStringLiteral(".png"))));
        };
        for (int tab : {2, 6, 9}) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(workspace);
            shoot(QStringLiteral("tab%1").arg(tab));
        }
        for (const QString& place : {RoutePaths::workspaces, RoutePaths::settings, RoutePaths::analytics,
                                     workspace + QStringLiteral("/goal/add")}) {
            f.navigator()->go(place);
            shoot(QString(place)
                      .replace(workspace, QStringLiteral("ws"))
                      .mid(1)
                      .replace(QLatin1Char('/'), QLatin1Char('-')));
        }
    }
};

TOLVANE_TEST_MAIN(SmallWindowsTest)
#include "tst_small_windows.moc"
