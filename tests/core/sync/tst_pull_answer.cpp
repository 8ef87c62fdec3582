// What the pull reads of an answer, a record at a time from its file, against what the
// whole-document parse (QJsonDocument) of the same answer reads: the same verdict, the same
// records of every kind, the same server time. Hostile texts are put where a reader steps over
// them (an unknown key, an unknown kind, a list a later key replaces) and where it takes them
// (a record), and mutations of an answer add the rest.
#include "core/sync/pull_answer.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/wire_time.h"
#include "support/json_corpus.h"
#include "support/sanitizers.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Both readers fill one of these, and the test compares them field by field. A kind with no
// records has no key in lists, so a null, absent or empty list looks the same from either reader.
struct Reading {
    QHash<QString, QJsonArray> lists;
    std::optional<QString> serverTime;
    PulledIds ids;
};

// What the pull must read, as the whole-document parse reads the answer; nothing where the
// pull must refuse it.
std::optional<Reading> wholeDocument(const QByteArray& text) {
    const std::optional<QJsonDocument> whole = JsonCorpus::underTheRule(text);
    if (!whole || !whole->isObject())
        return std::nullopt;
    const QJsonDocument& doc = *whole;
    // A missing key gives Undefined, which passes here just as null does. toObject() then yields
    // an empty object, so each kind below is skipped and the answer counts as one without records.
    // A list, number or string refuses the whole answer.
    const QJsonValue records = doc.object().value(QStringLiteral("records"));
    if (!records.isObject() && !records.isNull() && !records.isUndefined())
        return std::nullopt;
    Reading r;
    // Only the kinds the program asks for are looked up, so the value of an unknown kind can't
    // change the verdict once the text has parsed.
    for (const SyncKinds::Kind& kind : SyncKinds::requestOrder()) {
        const QJsonValue list = records.toObject().value(kind.key());
        if (list.isNull() || list.isUndefined())
            continue;
        if (!list.isArray())
            return std::nullopt;
        if (list.toArray().isEmpty())
            continue;
        r.lists.insert(kind.key(), list.toArray());
        // A record that isn't an object stays in the list and gives no id: toObject() turns 5 into
        // an empty object, whose server_id is Undefined. The same goes for a server_id that isn't
        // a string.
        for (const QJsonValue& record : list.toArray()) {
            if (const QJsonValue id = record.toObject().value(QStringLiteral("server_id")); id.isString())
                r.ids.insert(kind.key(), id.toString());
        }
    }
    // Null or absent leaves the time empty; "soon", 5 or [1] refuse the answer. The text is kept
    // as it was sent, not the parsed seconds, so the comparison is of the exact string.
    const QJsonValue time = doc.object().value(QStringLiteral("server_time"));
    if (time.isString() && WireTime::parseSeconds(time.toString()))
        r.serverTime = time.toString();
    else if (!time.isNull() && !time.isUndefined())
        return std::nullopt;
    return r;
}

// A runtime_error from the constructor or from a later record gives nothing at all: the records
// gathered so far are dropped with the Reading, as a refusal is for the whole answer.
std::optional<Reading> streamed(const QByteArray& text) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    try {
        PullAnswer answer(buffer, true);
        Reading r;
        r.serverTime = answer.serverTime();
        r.ids = answer.ids();
        // In the order the pull writes them, which is not the answer's.
        for (const SyncKinds::Kind* kind : SyncKinds::applyOrder()) {
            // openList() and nextRecord() both tell whether a record is there to take. The entry
            // in lists is made only inside the loop, so an empty list leaves no key, as in
            // wholeDocument().
            for (bool more = answer.openList(kind->key()); more; more = answer.nextRecord())
                r.lists[kind->key()].append(answer.takeRecord().value());
        }
        return r;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Two records without the brackets around them, so that a row can set them in a list alone or put
// another record after them.
const QByteArray kNotes =
    R"({"server_id":"n1","workspace":"w1","title":"One"},{"server_id":"n2","workspace":"w1","title":"Two"})";
} // namespace

class PullAnswerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheWholeDocumentParseReads_data() {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray time = R"("server_time":"2024-06-01T00:00:01.000Z")";
        for (const auto& [name, text] : JsonCorpus::hostileTexts()) {
            QTest::addRow("%s, under an unknown key", name)
                << R"({"junk":)" + text + R"(,"records":{"notes":[)" + kNotes + "]}," + time + "}";
            QTest::addRow("%s, as an unknown kind", name)
                << R"({"records":{"gizmos":)" + text + R"(,"notes":[)" + kNotes + "]}," + time + "}";
            // Where the text parses, the later list wins, so n1 and n2 are the only records and
            // ids that may remain.
            QTest::addRow("%s, in a list a later key replaces", name)
                << R"({"records":{"notes":[)" + text + R"(],"notes":[)" + kNotes + "]}," + time + "}";
            QTest::addRow("%s, as a record", name)
                << R"({"records":{"notes":[)" + kNotes + "," + text + "]}}";
            QTest::addRow("%s, as the whole answer", name) << text;
        }
        // Of equal keys the last decides: "soon" followed by a proper time is accepted, a proper
        // time followed by [1] is refused. A reader that goes forward therefore can't settle the
        // verdict at the first value it meets.
        const QList<QPair<const char*, QByteArray>> shapes{
            {"records and server time absent", "{}"},
            {"records null", R"({"records":null})"},
            {"records a list", R"({"records":[]})"},
            {"records a list, replaced by an object",
             R"({"records":[],"records":{"notes":[)" + kNotes + "]}}"},
            {"records an object, replaced by null",
             R"({"records":{"notes":[)" + kNotes + R"(]},"records":null})"},
            {"a kind not a list", R"({"records":{"notes":{}}})"},
            {"a kind not a list, replaced by a list", R"({"records":{"notes":5,"notes":[)" + kNotes + "]}}"},
            {"a list replaced by null", R"({"records":{"notes":[)" + kNotes + R"(],"notes":null}})"},
            {"server time null", R"({"server_time":null})"},
            {"server time a number", R"({"server_time":5})"},
            {"server time not a time", R"({"server_time":"soon"})"},
            {"server time not a time, replaced by one",
             R"({"server_time":"soon","server_time":"2024-06-01T00:00:01Z"})"},
            {"server time replaced by one that is not a time",
             R"({"server_time":"2024-06-01T00:00:01Z","server_time":[1]})"},
            {"a list for an answer", "[]"},
        };
        for (const auto& [name, text] : shapes)
            QTest::newRow(name) << text;
        QTest::newRow("an answer") << JsonCorpus::kPullAnswer;
        int i = 0;
        for (const QByteArray& text :
             JsonCorpus::mutations(JsonCorpus::kPullAnswer, TestSupport::heavyTrialCount(3000, 600)))
            QTest::addRow("mutation %d", i++) << text;
    }

    void readsWhatTheWholeDocumentParseReads() {
        QFETCH(QByteArray, answer);
        const std::optional<Reading> whole = wholeDocument(answer);
        const std::optional<Reading> stream = streamed(answer);
        // The message names the verdict of the whole-document parse, which the streamed one
        // contradicted. Percent-encoding keeps control and non-ASCII bytes of a mutation readable.
        QVERIFY2(stream.has_value() == whole.has_value(),
                 qPrintable((whole ? QStringLiteral("refused: ") : QStringLiteral("accepted: ")) +
                            QString::fromLatin1(answer.left(200).toPercentEncoding(" {}[]\":,"))));
        // When both refuse there is no Reading on either side to dereference below.
        if (!whole)
            return;
        // The two sides visit the kinds in different orders, which a QHash comparison ignores; the
        // order of records within a kind still counts.
        QCOMPARE(stream->lists, whole->lists);
        QCOMPARE(stream->serverTime, whole->serverTime);
        QCOMPARE(stream->ids, whole->ids);
    }
};

TOLVANE_TEST_MAIN(PullAnswerTest)
#include "tst_pull_answer.moc"
