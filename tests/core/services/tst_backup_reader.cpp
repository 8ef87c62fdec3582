#include "core/services/backup_format.h"
#include "core/services/backup_reader.h"
#include "core/sync/pull_answer.h"
#include "core/sync/sync_kinds.h"
#include "support/json_corpus.h"
#include "support/sanitizers.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>
#include <QSet>

namespace {
// JSON written with single quotes, which keeps the table readable.
QByteArray J(const char* json) {
    return QByteArray(json).replace('\'', '"');
}

BackupReader::Result readBytes(const QByteArray& bytes) {
    QByteArray held = bytes;
    QBuffer buffer(&held);
    buffer.open(QIODevice::ReadOnly);
    return BackupReader::read(buffer, held.size());
}
} // namespace

class BackupReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The backup holds every kind the sync carries but those named here, each with why, and
    // nothing the sync does not carry: a kind added to one is not missed by the other unseen.
    void everySyncedKindIsInTheBackupOrLeftOutOnPurpose() {
        const QMap<TableId, const char*> leftOut{
            {TableId::HomeRecords, "per-day totals that the server keeps for the user and computes "
                                   "again; no screen shows or edits them"},
            {TableId::WorkspaceMembers, "who may use a workspace is the server's to say: a backup "
                                        "imported into another account cannot make anyone a member"},
        };
        QSet<TableId> inBackup;
        for (const BackupFormat::Kind* kind : BackupFormat::allKinds())
            inBackup.insert(kind->table);
        for (const SyncKinds::Kind& kind : SyncKinds::requestOrder()) {
            const bool named = leftOut.contains(kind.table);
            QVERIFY2(inBackup.contains(kind.table) != named,
                     qPrintable(kind.info().name() +
                                (named ? QStringLiteral(" is in the backup and named as left out")
                                       : QStringLiteral(
                                             " is synced, not in the backup and not named as left out"))));
        }
        for (const TableId table : inBackup)
            QVERIFY2(SyncKinds::byTable(table),
                     qPrintable(tableInfo(table).name() + QStringLiteral(" is not synced")));
    }

    // The record-at-a-time reader takes exactly what its rule takes (the whole-document parse,
    // where the text is JSON as RFC 8259 writes it), and reads it to the same object.
    void asStrictAsAWholeDocumentParse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("byte"); // where a refusal must point; -1 = accepted or not checked
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("empty value in the top level")
            << J("{'version':'1.0','exportedAt':,'workspaces':[]}") << qint64(30);
        QTest::newRow("empty last value") << J("{'version':'1.0','exportedAt':}") << qint64(30);
        QTest::newRow("empty entry after a comma") << J("{'version':'1.0','workspaces':[1,]}") << qint64(33);
        QTest::newRow("empty entry in a workspace list")
            << J("{'version':'1.0','workspaces':[{'id':'w','notes':[{'id':'n'},]}]}") << qint64(-1);
        QTest::newRow("empty value in a workspace")
            << J("{'version':'1.0','workspaces':[{'id':,'notes':[]}]}") << qint64(37);
        QTest::newRow("empty value in a nested record")
            << J("{'version':'1.0','workspaces':[{'notes':[{'id':}]}]}") << qint64(-1);
        QTest::newRow("lone comma in a list") << J("{'version':'1.0','customThemes':[,]}") << qint64(-1);
        QTest::newRow("comma before the close") << J("{'version':'1.0',}") << qint64(-1);
        QTest::newRow("missing colon") << J("{'version' '1.0'}") << qint64(-1);
        QTest::newRow("two values") << J("{'version':'1.0' '2'}") << qint64(-1);
        QTest::newRow("leading zero") << J("{'version':'1.0','n':01}") << qint64(-1);
        QTest::newRow("bare word") << J("{'version':'1.0','n':yes}") << qint64(-1);
        QTest::newRow("unterminated string") << J("{'version':'1.0") << qint64(-1);
        QTest::newRow("garbage after") << J("{'version':'1.0'}x") << qint64(-1);
        QTest::newRow("a list at the top") << QByteArray("[]") << qint64(-1);
        QTest::newRow("nothing") << QByteArray() << qint64(-1);
        QTest::newRow("spaces only") << QByteArray(" \n\t") << qint64(-1);
        QTest::newRow("control character in a text") << QByteArray("{\"version\":\"1\x01\"}") << qint64(-1);
        QTest::newRow("byte-order mark") << bom + J("{'version':'1.0','workspaces':[]}") << qint64(-1);
        QTest::newRow("byte-order mark and spaces")
            << bom + QByteArray("\r\n {\"version\":\"1.0\"}") << qint64(-1);
        QTest::newRow("byte-order mark after a space") << " " + bom + QByteArray("{}") << qint64(-1);
        QTest::newRow("half a byte-order mark") << QByteArray("\xEF\xBB{}") << qint64(-1);
        QTest::newRow("byte-order mark at the end") << QByteArray("{}") + bom << qint64(-1);
        QTest::newRow("well formed")
            << J("{'version':'1.0','exportedAt':'x','workspaces':[{'id':'w','notes':[{'id':'n',"
                 "'title':'a\\'b','n':[1,{'x':null}]}],'goalBooks':[]}],'customThemes':[],"
                 "'stopwatchRuns':[{'breaks':[],'timelines':[]}],'other':{'a':[true,false,-1.5e3]}}")
            << qint64(-1);
        QTest::newRow("empty lists and objects with spaces")
            << QByteArray("{ \"workspaces\" : [ ] , \"customThemes\" : [ { } ] , \"x\" : { } }")
            << qint64(-1);
    }
    void asStrictAsAWholeDocumentParse() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, byte);
        const std::optional<QJsonDocument> whole = JsonCorpus::underTheRule(bytes);
        const bool accepted = whole && whole->isObject();
        const BackupReader::Result read = readBytes(bytes);
        QVERIFY2(read.error.isEmpty() == accepted,
                 qPrintable(QStringLiteral("rule: %1; reader: %2")
                                .arg(accepted ? QStringLiteral("accepted") : QStringLiteral("refused"),
                                     read.error.isEmpty() ? QStringLiteral("accepted") : read.error)));
        if (accepted)
            QCOMPARE(read.data, whole->object());
        if (byte >= 0)
            QVERIFY2(read.error.endsWith(QStringLiteral(" at byte %1").arg(byte)), qPrintable(read.error));
    }

    // Both readers of JSON a piece at a time, the backup's and the pull's, on the same texts:
    // each takes exactly what the one rule takes, and the backup reader reads what the
    // whole-document parse reads.
    void bothReadersKeepOneRule_data() {
        QTest::addColumn<QByteArray>("text");
        for (const auto& [name, text] : JsonCorpus::hostileTexts())
            QTest::newRow(name) << text;
        QTest::newRow("a backup") << JsonCorpus::kBackup;
        QTest::newRow("a pull answer") << JsonCorpus::kPullAnswer;
        const int count = TestSupport::heavyTrialCount(1500, 300);
        int i = 0;
        for (const QByteArray& seed : {JsonCorpus::kBackup, JsonCorpus::kPullAnswer}) {
            for (const QByteArray& text : JsonCorpus::mutations(seed, count))
                QTest::addRow("mutation %d", i++) << text;
        }
    }
    void bothReadersKeepOneRule() {
        QFETCH(QByteArray, text);
        const std::optional<QJsonDocument> whole = JsonCorpus::underTheRule(text);
        const BackupReader::Result backup = readBytes(text);
        QCOMPARE(backup.error.isEmpty(), whole && whole->isObject());
        // Read alike: the same keys, and the same document written out (a text opening with a
        // byte-order mark reads without it either way, however each holds it).
        if (whole && whole->isObject()) {
            QCOMPARE(backup.data.keys(), whole->object().keys());
            QCOMPARE(QJsonDocument(backup.data).toJson(QJsonDocument::Compact),
                     whole->toJson(QJsonDocument::Compact));
        }
        if (whole && !whole->isObject())
            return;
        // The pull reader refuses a text as JSON exactly when the rule does; a JSON object of
        // another shape than an answer it refuses for its shape.
        QByteArray held = text;
        QBuffer buffer(&held);
        buffer.open(QIODevice::ReadOnly);
        bool refusedAsJson = false;
        try {
            PullAnswer answer(buffer, true);
        } catch (const JsonStream::SyntaxError&) {
            refusedAsJson = true;
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(refusedAsJson, !whole.has_value());
    }
};

TOLVANE_TEST_MAIN(BackupReaderTest)
#include "tst_backup_reader.moc"
