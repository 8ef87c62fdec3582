// The streamed reader against its rule (what the whole-document parse QJsonDocument takes, where
// it is JSON as RFC 8259 writes it), over hostile texts and a corpus of mutations of a pull answer:
// the same verdict on every text, and every value taken reads as that parse reads it at its place.
#include "core/utils/json_stream.h"
#include "support/json_corpus.h"
#include "support/process_memory.h"
#include "support/sanitizers.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// How the whole-document parse reads the text, or nothing when the rule refuses it.
std::optional<QJsonValue> wholeDocument(const QByteArray& text) {
    const std::optional<QJsonDocument> doc = JsonCorpus::underTheRule(text);
    if (!doc)
        return std::nullopt;
    return doc->isObject() ? QJsonValue(doc->object()) : QJsonValue(doc->array());
}

QJsonValue parsedAlone(const QByteArray& bytes) {
    if (bytes.startsWith('{') || bytes.startsWith('[')) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    return QJsonDocument::fromJson('[' + bytes + ']').array().at(0);
}

// The root as the stream reads it: its entries, or its members (each key read with string(),
// a later one replacing an earlier one), each value taken and parsed on its own.
struct Streamed {
    QJsonArray entries;
    QHash<QString, QJsonValue> members;
};

std::optional<Streamed> streamed(const QByteArray& text, bool stepOver) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    JsonStream in(buffer);
    try {
        const char first = in.peek();
        if (first != '{' && first != '[')
            return std::nullopt;
        Streamed read;
        if (stepOver) {
            in.skip();
        } else if (first == '{') {
            for (bool more = in.enter('{'); more; more = in.nextOrClose('}')) {
                const QString key = in.string();
                in.expect(':');
                read.members.insert(key, parsedAlone(in.take(1 << 30)));
            }
        } else {
            for (bool more = in.enter('['); more; more = in.nextOrClose(']'))
                read.entries.append(parsedAlone(in.take(1 << 30)));
        }
        if (!in.atEnd())
            return std::nullopt;
        return read;
    } catch (const JsonStream::SyntaxError&) {
        return std::nullopt;
    }
}
// A text made as it is read, held nowhere: a head, `blanks` spaces, a tail.
class BlankRun final : public QIODevice {
public:
    BlankRun(QByteArray head, qint64 blanks, QByteArray tail)
        : _head(std::move(head))
        , _tail(std::move(tail))
        , _blanks(blanks) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 total = _head.size() + _blanks + _tail.size();
        const qint64 n = qMin(maxSize, total - _at);
        for (qint64 i = 0; i < n; ++i, ++_at) {
            if (_at < _head.size())
                data[i] = _head.at(_at);
            else if (_at < _head.size() + _blanks)
                data[i] = ' ';
            else
                data[i] = _tail.at(_at - _head.size() - _blanks);
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray _head;
    QByteArray _tail;
    qint64 _blanks;
    qint64 _at = 0;
};

} // namespace

class JsonStreamTest : public QObject {
    Q_OBJECT

    void compareWithWholeDocument(const QByteArray& text) {
        const std::optional<QJsonValue> whole = wholeDocument(text);
        for (bool stepOver : {true, false}) {
            const std::optional<Streamed> stream = streamed(text, stepOver);
            QVERIFY2(
                stream.has_value() == whole.has_value(),
                qPrintable(QStringLiteral("%1 %2: %3")
                               .arg(whole ? QStringLiteral("refused") : QStringLiteral("accepted"),
                                    stepOver ? QStringLiteral("stepping over") : QStringLiteral("taking"),
                                    QString::fromLatin1(text.left(200).toPercentEncoding(" {}[]\":,")))));
            if (!whole || stepOver)
                continue;
            if (whole->isArray()) {
                QCOMPARE(stream->entries, whole->toArray());
                continue;
            }
            // Keys compared as the parsed document looks them up.
            const QJsonObject object = whole->toObject();
            QCOMPARE(stream->members.size(), object.size());
            for (auto it = stream->members.cbegin(); it != stream->members.cend(); ++it) {
                QVERIFY2(object.contains(it.key()), qPrintable(it.key()));
                QCOMPARE(object.value(it.key()), it.value());
            }
        }
    }

private Q_SLOTS:
    void readsAsTheWholeDocumentParse_data() {
        QTest::addColumn<QByteArray>("text");
        for (const auto& [name, text] : JsonCorpus::hostileTexts())
            QTest::newRow(name) << text;
        QTest::newRow("a pull answer") << JsonCorpus::kPullAnswer;
        int i = 0;
        for (const QByteArray& text :
             JsonCorpus::mutations(JsonCorpus::kPullAnswer, TestSupport::heavyTrialCount(3000, 600)))
            QTest::addRow("mutation %d", i++) << text;
    }

    void readsAsTheWholeDocumentParse() {
        QFETCH(QByteArray, text);
        compareWithWholeDocument(text);
    }

    // A key of more than a megabyte is never one the reader looks for: it is checked, stepped
    // over, and read as no key at all.
    void aVeryLongKeyIsCheckedButNotRead() {
        const QByteArray key(2 * 1024 * 1024, 'k');
        for (const QByteArray& tail : {QByteArray("\":1}"), QByteArray("\xFF\":1}")}) {
            QBuffer buffer;
            buffer.setData("{\"" + key + tail);
            buffer.open(QIODevice::ReadOnly);
            JsonStream in(buffer);
            QVERIFY(in.enter('{'));
            if (tail.startsWith('"')) {
                QVERIFY(in.string().isNull());
                in.expect(':');
                QCOMPARE(in.take(10), QByteArray("1"));
            } else {
                QVERIFY_THROWS_EXCEPTION(JsonStream::SyntaxError, in.string());
            }
        }
    }

    // A value longer than the pieces the device is read in is kept whole when it may be, and
    // stepped over when it is longer than that, the walk going on after it either way.
    void valuesLongerThanAPieceOfTheDevice() {
        const QByteArray long1 = "\"" + QByteArray(3 * 1024 * 1024 + 7, 'a') + '"';
        const QByteArray long2 = "[" + QByteArray(2 * 1024 * 1024, ' ') + "\"\xC3\xA9\"]";
        QByteArray text = "[" + long1 + "," + long1 + "," + long2 + ",1]";
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        JsonStream in(buffer);
        QVERIFY(in.enter('['));
        QCOMPARE(in.take(4 * 1024 * 1024), long1);
        QVERIFY(in.nextOrClose(']'));
        bool tooLong = false;
        QVERIFY(in.take(1024 * 1024, &tooLong).isEmpty());
        QVERIFY(tooLong);
        QVERIFY(in.nextOrClose(']'));
        QCOMPARE(in.take(4 * 1024 * 1024), long2);
        QVERIFY(in.nextOrClose(']'));
        QCOMPARE(in.take(1024), QByteArray("1"));
        QVERIFY(!in.nextOrClose(']'));
        QVERIFY(in.atEnd());
    }

    // Blanks between values are walked without being held, however many there are: an answer
    // padded with them is read in the memory of its values.
    void aLongRunOfBlanksIsNotHeld() {
        const qint64 blanks = qint64(TestSupport::heavyTrialCount(512, 64)) * 1024 * 1024;
        BlankRun text("{\"a\":1", blanks, "}");
        text.open(QIODevice::ReadOnly);
        JsonStream in(text);
        ProcessMemory::resetPeak();
        const qint64 start = ProcessMemory::status("VmHWM:");
        QVERIFY(in.enter('{'));
        QCOMPARE(in.string(), QStringLiteral("a"));
        in.expect(':');
        QCOMPARE(in.take(10), QByteArray("1"));
        QVERIFY(!in.nextOrClose('}'));
        QVERIFY(in.atEnd());
        QCOMPARE(in.offset(), blanks + 7);
        const qint64 grown = ProcessMemory::status("VmHWM:") - start;
        qInfo("Peak memory of a walk over %lld MB of blanks: %lld MB above the start",
              static_cast<long long>(blanks >> 20), static_cast<long long>(grown >> 20));
        if (!TestSupport::kSanitized)
            QVERIFY2(grown < 32 * 1024 * 1024,
                     qPrintable(QString::number(grown >> 20) + QStringLiteral(" MB")));
    }

    // Whatever the check given throws ends the walk where it is.
    void aCheckThatThrowsEndsTheWalk() {
        QByteArray text = "[" + QByteArray(8 * 1024 * 1024, ' ') + "1]";
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        JsonStream in(buffer);
        in.setOnEachPiece([&] {
            if (buffer.pos() > 2 * 1024 * 1024)
                throw std::runtime_error("closing");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, in.skip());
        QVERIFY(buffer.pos() < 4 * 1024 * 1024);
    }
};

TOLVANE_TEST_MAIN(JsonStreamTest)
#include "tst_json_stream.moc"
