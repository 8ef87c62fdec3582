/*
 * Drives the summary list widget in a real window, checking card colours, numbering, selection,
 * deletion and the messages shown without cards. TabFixture holds the widget and replaces
 * navigation and the delete question with recorders, so a test acts on the widget and then reads
 * what was pushed or which cards remain. Rows are seeded first, then open() builds the widget; the
 * tab pointer is null until then.
 */
#include "../../settings/screens/screenshot.h"
#include "../summary_view_fixture.h"
#include "features/summaries/widgets/summary_list_widget.h"
#include "support/answered.h"

#include <QLabel>
#include <QPushButton>

namespace {
struct TabFixture : SummaryViewFixture {
    void open() {
        tab = new SummaryListWidget(registry, &window);
        tab->setNavigate([this](const QString& location) { pushed << location; });
        // The answer is read from confirmDelete when the question is asked, so a test can still
        // change it after open().
        tab->setDeleteConfirmation([this](QWidget*, const QString& heading, const QString& message) {
            deleteQuestions << heading + QStringLiteral(": ") + message;
            return answered(confirmDelete);
        });
        layout->addWidget(tab);
        window.show();
    }
    QList<int> numbers() const {
        QList<int> out;
        for (SummaryCard* card : tab->visibleCards())
            out << card->number();
        return out;
    }
    SummaryListWidget* tab = nullptr;
    QStringList pushed;
    QStringList deleteQuestions;
    bool confirmDelete = true;
};
} // namespace

class SummaryListWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importanceColours_data() {
        QTest::addColumn<QString>("importance");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("spotlight") << QStringLiteral("Spotlight") << QColor(0xF6, 0xC8, 0x4C);
        QTest::newRow("side quest") << QStringLiteral("Side Quest") << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("standard") << QStringLiteral("Standard") << QColor(0xC9, 0xD6, 0xE3);
        // An importance the card does not know gets the Standard colour.
        QTest::newRow("other") << QStringLiteral("Legendary") << QColor(0xC9, 0xD6, 0xE3);
    }
    void importanceColours() {
        QFETCH(QString, importance);
        QFETCH(QColor, colour);
        QCOMPARE(SummaryCard::importanceColor(importance), colour);
    }

    void cardsAreNumberedInStoreOrderAndRenumberedAfterADelete() {
        TabFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Kick-off"), QStringLiteral("Spotlight"));
        f.seed(QStringLiteral("2"), QStringLiteral("Side work"), QStringLiteral("Side Quest"));
        f.seed(QStringLiteral("3"), QStringLiteral("Routine"));
        f.open();
        // Cards appear only after the store has answered, so the numbers are polled rather than
        // read once.
        QTRY_COMPARE(f.numbers(), (QList<int>{1, 2, 3}));
        QCOMPARE(f.tab->cardFor(QStringLiteral("2"))->badgeColor(), QColor(0xF5, 0x9E, 0x0B));
        QVERIFY(!f.tab->deleteButton()->isVisible());
        saveScreenshot(&f.window, QStringLiteral("summaries_tab"));

        // Double tap opens without selecting.
        Q_EMIT f.tab->cardFor(QStringLiteral("2"))->doubleTapped();
        QCOMPARE(f.pushed, (QStringList{"/workspace/ws_1/summary/2"}));
        QVERIFY(!f.registry.read(selectedSummaryIdProvider)->state());
        f.tab->toggleSelection(QStringLiteral("2"));
        QVERIFY(f.tab->cardFor(QStringLiteral("2"))->isSelected());
        QVERIFY(f.tab->deleteButton()->isVisible());
        QTest::mouseClick(f.tab->deleteButton(), Qt::LeftButton);
        // The selection must be clear as soon as the click returns, whereas the shortened list is
        // polled because it has to wait for the store.
        QVERIFY(!f.registry.read(selectedSummaryIdProvider)->state());
        QTRY_COMPARE(f.numbers(), (QList<int>{1, 2}));
        // Numbers are positions, not ids: with id 2 gone, the second card shows id 3 and is
        // renumbered from 3 to 2.
        QCOMPARE(f.tab->visibleCards().at(1)->summary().id, QStringLiteral("3"));
        QTest::mouseClick(f.tab->addButton(), Qt::LeftButton);
        QCOMPARE(f.pushed.last(), QStringLiteral("/workspace/ws_1/summary/add"));
    }

    void emptyAndNoWorkspace() {
        TabFixture f;
        f.open();
        QTRY_VERIFY(f.tab->messageLabel()->isVisible());
        QCOMPARE(f.tab->messageLabel()->text(),
                 QStringLiteral("No summaries for this period.\nTap + to add one."));
        QVERIFY(f.tab->addButton()->isVisible());
        QVERIFY(!f.tab->deleteButton()->isVisible());
        f.registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
        // Checked without polling: the label must follow the cleared workspace within the set()
        // call.
        QCOMPARE(f.tab->messageLabel()->text(), QStringLiteral("No workspace selected"));
        QVERIFY(!f.tab->actionRow()->isVisible());
    }
};

TOLVANE_TEST_MAIN(SummaryListWidgetTest)
#include "tst_summary_list_widget.moc"
