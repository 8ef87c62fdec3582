/*
 * Opens HomeTimeDetailPage for one day and checks its title, rows, footer and empty text. Runs are
 * seeded before the page is built, and the checks wait for isLoaded(), since the rows come from
 * the database. Opening a run is caught by a replaceable page factory shared by the class, which a
 * test has to reset when it is done.
 */
#include "../../dashboard/dashboard_view_fixture.h"
#include "core/providers/title_bar_provider.h"
#include "features/home/screens/home_time_detail_page.h"
#include "support/time_zone.h"

#include <QLabel>
#include <QTest>

class HomeTimeDetailPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheDaysRunsOfEveryWorkspace() {
        ScopedTimeZone zone("Europe/Berlin");
        DashboardViewFixture f;
        const QDate day(2025, 3, 7);
        // 3725 s is 1 h, 2 min and 5 s, the 01:02:05 of the middle column.
        f.seedRun(QStringLiteral("r1"), day, 3725, QTime(9, 5, 3), QTime(10, 7, 8));
        f.seedRun(QStringLiteral("r2"), day, 60, QTime(11, 0, 0), std::nullopt, QStringLiteral("ws_2"));
        f.seedRun(QStringLiteral("r3"), day.addDays(1), 99);
        // The activity passed in says 3725, but the store holds 3785 for that day. The footer of
        // 01:03:05 therefore proves that the sum comes from the loaded runs.
        auto* page = new HomeTimeDetailPage(f.registry, HomeActivity{QStringLiteral("2025-03-07"), 3725});
        std::optional<HistoryEntry> opened;
        // Set before the key press. It keeps the entry for the checks and returns no page.
        HomeTimeDetailPage::setRunPageFactory([&](Registry&, const HistoryEntry& entry) -> QWidget* {
            opened = entry;
            return nullptr;
        });
        f.layout->addWidget(page);
        f.window.show();
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("2025-03-07"));
        const QList<QStringList> rows = page->rowTexts();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), (QStringList{"09:05:03", "01:02:05", "10:07:08"}));
        // A run without an upload time shows dashes in place of its end.
        QCOMPARE(rows.at(1), (QStringList{"11:00:00", "00:01:00", "--:--:--"}));
        QCOMPARE(page->footerText(), QStringLiteral("01:03:05"));
        // A double tap (Enter) opens the run's detail with the run's fields.
        QWidget* second = page->rowWidgets().at(1);
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Return);
        QTRY_VERIFY(opened.has_value());
        QCOMPARE(opened->id, QStringLiteral("r2"));
        QCOMPARE(opened->totalSeconds, qint64(60));
        QVERIFY(!opened->uploadTime);
        QVERIFY(!opened->isSelected);
        // The factory is static and the lambda refers to the local variable opened, so it must not
        // outlive this test.
        HomeTimeDetailPage::setRunPageFactory({});
    }

    void aDayWithoutRuns() {
        DashboardViewFixture f;
        auto* page = new HomeTimeDetailPage(f.registry, HomeActivity{QStringLiteral("2025-03-09"), 0});
        f.layout->addWidget(page);
        f.window.show();
        QTRY_VERIFY(page->isLoaded());
        // With no runs the page still finishes loading, shows a label instead of rows and keeps a
        // footer of zero.
        QVERIFY(page->emptyLabel());
        QCOMPARE(page->emptyLabel()->text(), QStringLiteral("No completed runs yet."));
        QCOMPARE(page->footerText(), QStringLiteral("00:00:00"));
    }
};

TOLVANE_TEST_MAIN(HomeTimeDetailPageTest)
#include "tst_home_time_detail_page.moc"
