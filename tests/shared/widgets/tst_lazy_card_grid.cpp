#include "shared/widgets/lazy_card_grid.h"
#include "shared/widgets/tab_chain.h"
#include "support/test_main.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
struct GridFixture {
    explicit GridFixture(const LazyCardGrid::Shape& shape)
        : grid(
              shape,
              [this](int index, QWidget* canvas) {
                  auto* card = new QWidget(canvas);
                  card->setFocusPolicy(Qt::StrongFocus);
                  card->setObjectName(ids.at(index));
                  ++made;
                  return card;
              },
              [this](QWidget* card, int index) { QCOMPARE(card->objectName(), ids.at(index)); }) {}

    void show(int width, int height, int count) {
        for (int i = 0; i < count; ++i)
            ids << QStringLiteral("c%1").arg(i);
        grid.resize(width, height);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setIds(ids);
    }

    QStringList ids;
    int made = 0;
    LazyCardGrid grid;
};

LazyCardGrid::Shape rows() {
    LazyCardGrid::Shape shape;
    shape.responsive = false;
    shape.rowHeight = 50;
    shape.sideMargin = 16;
    shape.topMargin = 8;
    shape.spacing = 10;
    shape.bottomRoom = 40;
    return shape;
}
} // namespace

class LazyCardGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsSitByTheShapeAndMirrorRightToLeft_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QRect>("second");
        // 600 wide with gaps of 8: two columns of (600 - 16 - 8) / 2 = 288.
        QTest::newRow("left to right") << false << QRect(304, 8, 288, 317);
        QTest::newRow("right to left") << true << QRect(8, 8, 288, 317);
    }
    void cellsSitByTheShapeAndMirrorRightToLeft() {
        QFETCH(bool, rtl);
        QFETCH(QRect, second);
        LazyCardGrid::Shape shape;
        shape.sideMargin = 8;
        shape.topMargin = 8;
        shape.spacing = 8;
        GridFixture f(shape);
        f.grid.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        f.show(600, 800, 3);
        QCOMPARE(f.grid.columnCount(), 2);
        QCOMPARE(f.grid.card(QStringLiteral("c1"))->geometry(), second);
        // The third card starts the second row, one cell and a gap lower.
        QCOMPARE(f.grid.card(QStringLiteral("c2"))->y(), 8 + 317 + 8);
    }

    void cardsMakeRoomForTheScrollBar() {
        GridFixture f(rows());
        f.show(400, 300, 40);
        // The scroll bar comes once the canvas outgrows the view, and takes room from the cards.
        QTRY_VERIFY(f.grid.verticalScrollBar()->isVisible());
        const int room = f.grid.viewport()->width();
        QVERIFY(room < 400);
        QCOMPARE(f.grid.card(QStringLiteral("c0"))->geometry(), QRect(16, 8, room - 32, 50));
    }

    void onlyRowsInViewHaveCardsAndTheFocusedOneStays() {
        GridFixture f(rows());
        f.show(400, 300, 500);
        QVERIFY(f.grid.cards().size() < 12);
        f.grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.grid));
        QWidget* first = f.grid.card(QStringLiteral("c0"));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
        QVERIFY(f.grid.card(QStringLiteral("c499")));
        QCOMPARE(f.grid.card(QStringLiteral("c0")), first);
        QVERIFY(f.grid.cards().size() < 14);
        QCOMPARE(f.grid.cards().first(), first);
        // Once its item goes, so does the focused card.
        f.ids.removeFirst();
        f.grid.setIds(f.ids);
        QVERIFY(!f.grid.card(QStringLiteral("c0")));
    }

    // Tab goes from the grid through every item in order, the cards not yet built included (each
    // one reached scrolls into view and builds the next), and then on to what follows the grid.
    void tabWalksTheItemsInOrder() {
        QStringList ids;
        for (int i = 0; i < 40; ++i)
            ids << QStringLiteral("c%1").arg(i);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* grid = new LazyCardGrid(
            rows(),
            [&ids](int index, QWidget* canvas) {
                auto* card = new QWidget(canvas);
                card->setFocusPolicy(Qt::StrongFocus);
                card->setObjectName(ids.at(index));
                return card;
            },
            [](QWidget*, int) {}, &window);
        column->addWidget(grid);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        column->addWidget(after);
        window.resize(400, 340);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setIds(ids);
        QVERIFY(!grid->card(QStringLiteral("c39")));
        grid->setFocus(Qt::TabFocusReason);
        for (const QString& id : std::as_const(ids)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), id);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // Widgets made late follow the anchor with the controls inside them, in the order made; a
    // frame that takes no focus stands for its controls.
    void chainedWidgetsFollowTheAnchorWithTheirControls() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        const auto button = [&](const char* name, QWidget* parent) {
            auto* b = new QPushButton(QString::fromLatin1(name), parent);
            b->setObjectName(QString::fromLatin1(name));
            if (parent == &window)
                column->addWidget(b);
            return b;
        };
        QWidget* anchor = button("anchor", &window);
        button("after", &window);
        auto* card = new QFrame(&window);
        card->setObjectName(QStringLiteral("card"));
        card->setFocusPolicy(Qt::StrongFocus);
        new QVBoxLayout(card);
        card->layout()->addWidget(button("c1", card));
        card->layout()->addWidget(button("c2", card));
        column->addWidget(card);
        auto* frame = new QFrame(&window);
        new QVBoxLayout(frame);
        frame->layout()->addWidget(button("f1", frame));
        column->addWidget(frame);
        // A box that hands its focus to the field inside it cannot move: the field stays beside
        // it, or Tab reaching the box would lead back into the chained controls.
        auto* box = new QFrame(card);
        auto* field = button("field", box);
        box->setFocusProxy(field);
        card->layout()->addWidget(box);

        chainTabOrder(anchor, {card, frame});
        QStringList order;
        for (QWidget* w = anchor->nextInFocusChain(); w != anchor; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("card"), QStringLiteral("c1"), QStringLiteral("c2"),
                              QStringLiteral("f1"), QStringLiteral("after"), QStringLiteral("field")}));
        QCOMPARE(box->nextInFocusChain(), field);
    }
};

TOLVANE_TEST_MAIN(LazyCardGridTest)
#include "tst_lazy_card_grid.moc"
