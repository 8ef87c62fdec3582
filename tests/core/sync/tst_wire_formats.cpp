// What travels on the wire: the ordered JSON writer, request paths built from data, and times.
#include "core/sync/wire_time.h"
#include "core/utils/api_path.h"
#include "core/utils/json_writer.h"
#include "support/test_main.h"
#include "support/time_zone.h"

#include <QJsonDocument>
#include <QJsonObject>

// Pins the exact output of JsonWriter, ApiPath and WireTime, and the inputs they refuse. Qt Test
// pairs a slot with the one of the same name ending in _data: that one runs first and declares the
// columns, then the test body runs once per row and fetches them by name and type, so the two must
// change together. Two of the time tests depend on the local zone and set it with a ScopedTimeZone
// before they convert anything.
class WireFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWriterKeepsKeyOrderAndNests() {
        JsonWriter w;
        // The keys run z, a, m, so output sorted by key, as QJsonObject gives it, would not match.
        // C++ prefers turning a string literal into bool over building a QString, so value("v")
        // also shows that the literal arrives as text and not as true.
        w.beginObject()
            .key("z")
            .value(1)
            .key("a")
            .beginArray()
            .value(true)
            .null()
            .beginObject()
            .key("k")
            .value("v")
            .endObject()
            .endArray()
            .key("m")
            .value(QStringLiteral("x"))
            .endObject();
        QCOMPARE(w.text(), QByteArray("{\"z\":1,\"a\":[true,null,{\"k\":\"v\"}],\"m\":\"x\"}"));
    }

    void textsAreEscapedAndReadBackUnchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and backslash") << QStringLiteral("say \"hi\" \\ bye");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\r\x01\x1f");
        QTest::newRow("non-Latin") << QStringLiteral("مرحبا 你好 📚");
        QTest::newRow("empty") << QString();
    }
    void textsAreEscapedAndReadBackUnchanged() {
        QFETCH(QString, text);
        JsonWriter w;
        // The same text is key and value, so both must be escaped; the lookup below finds a
        // non-empty value only if its key came back unchanged.
        w.beginObject().key(text).value(text).endObject();
        const QJsonDocument doc = QJsonDocument::fromJson(w.text());
        QVERIFY(doc.isObject());
        QCOMPARE(doc.object().value(text).toString(), text);
    }

    void pathSegmentsAreEncodedOneEach_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        // Letters, digits and - _ . ~ stay as they are. The base is given with a slash at both
        // ends, yet the result has no leading slash, no doubled one, and always one at the end.
        QTest::newRow("plain id") << "abc-1_2.3~"
                                  << "sync/delete/Note/abc-1_2.3~/";
        QTest::newRow("slash") << "a/b"
                               << "sync/delete/Note/a%2Fb/";
        QTest::newRow("query and fragment") << "x?y#z"
                                            << "sync/delete/Note/x%3Fy%23z/";
        // The percent sign itself becomes %25, since a bare one could be read as the start of an
        // escape.
        QTest::newRow("space and percent") << "a b%"
                                           << "sync/delete/Note/a%20b%25/";
        // Dots are refused only when they are the whole segment and number one or two; three dots
        // pass as a plain name.
        QTest::newRow("dots inside") << "..."
                                     << "sync/delete/Note/.../";
    }
    void pathSegmentsAreEncodedOneEach() {
        QFETCH(QString, value);
        QFETCH(QString, path);
        QCOMPARE(ApiPath(QStringLiteral("/sync/delete/"))
                     .segment(QStringLiteral("Note"))
                     .segment(value)
                     .toString(),
                 path);
    }

    void climbingOrEmptySegmentsAreRefused_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
    }
    void climbingOrEmptySegmentsAreRefused() {
        QFETCH(QString, value);
        ApiPath path(QStringLiteral("sync/delete"));
        // The exception comes from segment() itself, before toString() is asked for. URL
        // resolution would turn sync/delete/.. into sync/, and an empty segment would leave two
        // slashes in a row.
        QVERIFY_THROWS_EXCEPTION(InvalidPathSegment, path.segment(value));
    }

    void serverTimesAreRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // Read in Tokyo (UTC+9) where a text has no zone.
        QTest::newRow("Z") << "2024-05-10T08:30:00Z" << qint64(1715329800);
        // The offset is subtracted to reach UTC: 10:30 minus +2 hours and, in the next row, 03:30
        // minus -5 hours both give 08:30.
        QTest::newRow("offset") << "2024-05-10T10:30:00+02:00" << qint64(1715329800);
        QTest::newRow("negative offset without colon") << "2024-05-10T03:30:00-0500" << qint64(1715329800);
        // The fraction is cut, not rounded: .512318 would otherwise round up to 1715329801.
        QTest::newRow("long fraction") << "2024-05-10T08:30:00.512318Z" << qint64(1715329800);
        QTest::newRow("no zone: local time") << "2024-05-10T17:30:00" << qint64(1715329800);
        // Midnight of 10 May in Tokyo is 15:00 UTC on 9 May, 63000 seconds (17.5 hours) before the
        // 17:30 of the row above.
        QTest::newRow("a date alone: local midnight") << "2024-05-10" << qint64(1715266800);
    }
    void serverTimesAreRead() {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const ScopedTimeZone tokyo("Asia/Tokyo");
        QCOMPARE(WireTime::parseSeconds(text), std::optional<qint64>(seconds));
    }

    void badTimesAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "soon";
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z";
        QTest::newRow("hour 25") << "2024-05-10T25:00:00Z";
        QTest::newRow("trailing text") << "2024-05-10T08:30:00Z later";
    }
    void badTimesAreRefused() {
        QFETCH(QString, text);
        // Failure is an empty optional, so the valid time 0 (1970) stays distinct from a refused
        // text.
        QVERIFY(!WireTime::parseSeconds(text));
    }

    void daysTravelAsTheLocalCalendarDay_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("east of UTC") << QByteArray("Asia/Tokyo");
        QTest::newRow("west of UTC") << QByteArray("America/Los_Angeles");
    }
    void daysTravelAsTheLocalCalendarDay() {
        QFETCH(QByteArray, zone);
        const ScopedTimeZone tz(zone.constData());
        // Each zone catches a different slip. In Tokyo this moment is still 9 May in UTC, so
        // localDay must not use the UTC date; in Los Angeles, reading the day back as UTC midnight
        // would land 7 hours early.
        const qint64 midnight = QDateTime(QDate(2024, 5, 10), QTime(0, 0)).toSecsSinceEpoch();
        QCOMPARE(WireTime::localDay(midnight), QStringLiteral("2024-05-10"));
        // And back: the pulled day is local midnight of the same day.
        QCOMPARE(WireTime::parseSeconds(WireTime::localDay(midnight)), std::optional<qint64>(midnight));
        // UTC text is the same in both zones and carries three fraction digits even for a whole
        // second.
        QCOMPARE(WireTime::utcText(1715329800), QStringLiteral("2024-05-10T08:30:00.000Z"));
    }
};

TOLVANE_TEST_MAIN(WireFormatsTest)
#include "tst_wire_formats.moc"
