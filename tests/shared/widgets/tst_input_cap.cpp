#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/snack_bar.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

namespace {
// One kind of input as the user types into it, pastes into it and the program fills it.
struct Input {
    QWidget* widget;
    std::function<QString()> text;
    std::function<void(const QString&)> fill;
    std::function<void(const QString&)> paste;
    std::function<void(int)> cursorTo;
};

Input inputOf(const QString& kind, QWidget* parent) {
    if (kind == QLatin1String("line")) {
        auto* e = new QLineEdit(parent);
        return {e, [e] { return e->text(); }, [e](const QString& v) { e->setText(v); },
                [e](const QString& v) { e->insert(v); }, [e](int at) { e->setCursorPosition(at); }};
    }
    if (kind == QLatin1String("plain")) {
        auto* e = new QPlainTextEdit(parent);
        return {e, [e] { return e->toPlainText(); }, [e](const QString& v) { e->setPlainText(v); },
                [e](const QString& v) { e->insertPlainText(v); },
                [e](int at) {
                    QTextCursor c = e->textCursor();
                    c.setPosition(at);
                    e->setTextCursor(c);
                }};
    }
    auto* e = new QTextEdit(parent);
    e->setAcceptRichText(false);
    return {e, [e] { return e->toPlainText(); }, [e](const QString& v) { e->setPlainText(v); },
            [e](const QString& v) { e->insertPlainText(v); },
            [e](int at) {
                QTextCursor c = e->textCursor();
                c.setPosition(at);
                e->setTextCursor(c);
            }};
}

void limit(const QString& kind, QWidget* widget, qsizetype cap) {
    if (kind == QLatin1String("line"))
        InputCap::limit(static_cast<QLineEdit*>(widget), cap);
    else if (kind == QLatin1String("plain"))
        InputCap::limit(static_cast<QPlainTextEdit*>(widget), cap);
    else
        InputCap::limit(static_cast<QTextEdit*>(widget), cap);
}

// An input of the kind capped at 10 characters, alone in the window, which is shown.
Input shownCapped(const QString& kind, QWidget& window) {
    auto* column = new QVBoxLayout(&window);
    Input input = inputOf(kind, &window);
    column->addWidget(input.widget);
    limit(kind, input.widget, 10);
    window.show();
    return input;
}

QString told(QWidget* w) {
    SnackBar* bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}
} // namespace

class InputCapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachKindOfInput_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("single line") << QStringLiteral("line");
        QTest::newRow("plain text") << QStringLiteral("plain");
        QTest::newRow("rich text field") << QStringLiteral("rich");
    }
    // A paste keeps what fits at the cap, where it went in; the user is told the cap in the
    // interface language; the keys beyond it do nothing.
    void eachKindOfInput() {
        QFETCH(QString, kind);
        QWidget window;
        const Input input = shownCapped(kind, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        input.widget->setFocus();

        input.fill(QStringLiteral("abcd"));
        input.cursorTo(2);
        input.paste(QStringLiteral("0123456789"));
        QCOMPARE(input.text(), QStringLiteral("ab012345cd"));
        QCOMPARE(told(&window), t().fieldTooLong(10));

        SnackBar::hideCurrent(&window);
        QTest::keyClick(input.widget, Qt::Key_X);
        QCOMPARE(input.text(), QStringLiteral("ab012345cd"));
        QCOMPARE(told(&window), t().fieldTooLong(10));

        // Room again after a deletion: typing goes on as usual, and nothing is said.
        SnackBar::hideCurrent(&window);
        QTest::keyClick(input.widget, Qt::Key_Backspace);
        QTest::keyClick(input.widget, Qt::Key_Y);
        QCOMPARE(input.text().size(), 10);
        QVERIFY(input.text().contains(QLatin1Char('y')));
        QCOMPARE(told(&window), QString());
    }

    // Text the program fills in (a record from another device) stays whole beyond the cap: the
    // user may shorten it, never lengthen it.
    void aLongerTextFilledInStaysWhole_data() { eachKindOfInput_data(); }
    void aLongerTextFilledInStaysWhole() {
        QFETCH(QString, kind);
        QWidget window;
        const Input input = shownCapped(kind, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        input.widget->setFocus();

        const QString stored(25, QLatin1Char('s'));
        input.fill(stored);
        QCOMPARE(input.text(), stored);
        QCOMPARE(told(&window), QString());
        input.cursorTo(25);
        QTest::keyClick(input.widget, Qt::Key_Backspace);
        QCOMPARE(input.text().size(), 24);
        QTest::keyClick(input.widget, Qt::Key_X);
        QCOMPARE(input.text().size(), 24);
        QCOMPARE(told(&window), t().fieldTooLong(10));
    }

    // Every other way text goes in keeps the cap too: a drop, and a screen reader's insert and
    // its setting of the whole text (AT-SPI's editable text, through the toolkit's accessible
    // view of the input). What fits goes in where it was put, and the user is told.
    void everyWayInKeepsTheCap_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        for (const char* kind : {"line", "plain", "rich"}) {
            for (const char* way : {"drop", "reader inserts", "reader sets the text"})
                QTest::addRow("%s: %s", kind, way) << QString::fromLatin1(kind) << QString::fromLatin1(way);
        }
        // The value of a single line, as some readers set it.
        QTest::newRow("line: reader sets the value")
            << QStringLiteral("line") << QStringLiteral("reader sets the value");
    }
    void everyWayInKeepsTheCap() {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QWidget window;
        const Input input = shownCapped(kind, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        input.fill(QStringLiteral("abcd"));
        const QString many = QStringLiteral("0123456789");

        QString expected = QStringLiteral("ab012345cd");
        if (way == QLatin1String("drop")) {
            QWidget* target = input.widget;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(input.widget))
                target = area->viewport();
            input.cursorTo(2);
            QMimeData data;
            data.setText(many);
            // Dropped where the cursor stands.
            const QPoint at = input.widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &move);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &drop);
        } else {
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(input.widget);
            QVERIFY(reader && reader->editableTextInterface() && reader->textInterface());
            if (way == QLatin1String("reader inserts")) {
                reader->editableTextInterface()->insertText(2, many);
            } else if (way == QLatin1String("reader sets the text")) {
                // As AT-SPI sets the text contents: the whole text replaced.
                reader->editableTextInterface()->replaceText(0, reader->textInterface()->characterCount(),
                                                             many + many);
                expected = many;
            } else {
                reader->setText(QAccessible::Value, many + many);
                expected = many;
            }
        }
        if (way == QLatin1String("drop")) {
            // Where the drop lands is the toolkit's to say: what fits of it went in there.
            QString rest = input.text();
            QCOMPARE(rest.size(), 10);
            QCOMPARE(rest.remove(QStringLiteral("012345")), QStringLiteral("abcd"));
        } else {
            QCOMPARE(input.text(), expected);
        }
        QCOMPARE(told(&window), t().fieldTooLong(10));
    }
};

TOLVANE_TEST_MAIN(InputCapTest)
#include "tst_input_cap.moc"
