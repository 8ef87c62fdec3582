#include "shared/widgets/keyed_rows.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
struct Item {
    QString id;
    QString text;
    bool operator==(const Item&) const = default;
};

// A row that is a frame around a field, so that the focus sits inside it.
QWidget* makeRow(const Item& item, QWidget* parent, int* made) {
    ++*made;
    auto* row = new QWidget(parent);
    row->setObjectName(item.id);
    auto* column = new QVBoxLayout(row);
    auto* field = new QLineEdit(item.text, row);
    column->addWidget(field);
    return row;
}

QStringList order(const KeyedRows<Item>& rows) {
    QStringList out;
    for (QWidget* row : rows.rows())
        out << row->objectName();
    return out;
}
} // namespace

class KeyedRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheRowsThatChangedAreMadeAgain() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* header = new QWidget(&window);
        layout->addWidget(header);
        layout->addStretch(1);
        int made = 0;
        KeyedRows<Item> rows(
            layout, [&](const Item& item, int) { return makeRow(item, &window, &made); }, 1);
        QVERIFY(rows.show({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(made, 3);
        QCOMPARE(layout->indexOf(rows.row("a")), 1);
        QPointer<QWidget> a = rows.row("a");
        QPointer<QWidget> b = rows.row("b");
        QPointer<QWidget> c = rows.row("c");

        // The same list again touches nothing.
        QVERIFY(!rows.show({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
        QCOMPARE(made, 3);

        // "b" changed while its field had the focus: its new row takes it; "c" went, "d" came,
        // and "a" stays the very row it was.
        QLineEdit* field = b->findChild<QLineEdit*>();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(rows.show({{"a", "A"}, {"d", "D"}, {"b", "B2"}}));
        QCOMPARE(made, 5);
        QCOMPARE(rows.row("a"), a.data());
        QVERIFY(rows.row("b") != b.data());
        QVERIFY(!rows.row("c"));
        QCOMPARE(order(rows), (QStringList{"a", "d", "b"}));
        QCOMPARE(layout->indexOf(rows.row("d")), 2);
        QCOMPARE(QApplication::focusWidget(), rows.row("b")->findChild<QLineEdit*>());
        QCOMPARE(rows.row("b")->findChild<QLineEdit*>()->text(), QStringLiteral("B2"));
        // The rows that went are out of the window at once, and gone soon after.
        QCOMPARE(window.findChildren<QLineEdit*>().size(), 3);
        QTRY_VERIFY(!b && !c);
        QVERIFY(rows.row("d")->isVisible());

        // A new order moves the rows that stay, and makes none.
        QVERIFY(rows.show({{"b", "B2"}, {"a", "A"}, {"d", "D"}}));
        QCOMPARE(made, 5);
        QCOMPARE(order(rows), (QStringList{"b", "a", "d"}));
        QCOMPARE(layout->indexOf(rows.row("b")), 1);

        // After a clear (new colours, a new language) every row is made again.
        rows.clear();
        QVERIFY(rows.show({{"a", "A"}}));
        QCOMPARE(made, 6);
        QVERIFY(rows.row("a") != a.data());
    }
};

TOLVANE_TEST_MAIN(KeyedRowsTest)
#include "tst_keyed_rows.moc"
