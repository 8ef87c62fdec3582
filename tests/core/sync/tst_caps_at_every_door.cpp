// The caps of text at every door: what each editor makes at its largest (TextCaps, the caps of
// what is made) goes through every path to another device and back: the push, the other device's
// pull, and a backup of either device restored into an empty store. A title as long as other
// clients make them comes through too; a title of 52 million characters is still refused.
#include "core/services/export_import_service.h"
#include "core/utils/text_caps.h"
#include "support/fake_platform.h"
#include "support/sync_device.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QDir>

using TestSupport::run;

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");

// Text of exactly `size` characters, with letters beyond ASCII and marks JSON and HTML escape.
QString textOf(qsizetype size) {
    static const QString pattern = QStringLiteral("Tolvane ü & <b> ");
    QString text;
    text.reserve(size);
    while (text.size() + pattern.size() <= size)
        text += pattern;
    text += pattern.left(size - text.size());
    return text;
}

// A note's Delta of exactly `size` characters, and its plain text.
QString deltaOf(qsizetype size) {
    return QStringLiteral("[{\"insert\":\"") + textOf(size - 17) + QStringLiteral("\\n\"}]");
}

// A text field of a record and the value the record is made with.
struct TextField {
    QString table;
    QString column;
    QString text;
    // Whether the other device's pull brings the column as it is (a note's Delta is rebuilt from
    // the HTML the server holds, which the fake converter makes by putting "<html>" before it).
    bool pulledAsIs = true;
};

// Records made as an editor saves them ("%1" stands for the default workspace), each value bound
// in the order of `fields`.
struct Made {
    QStringList statements;
    QList<TextField> fields;
};

TextField made(const char* table, const char* column, bool pulledAsIs = true) {
    const QString c = QString::fromLatin1(column);
    return {QString::fromLatin1(table), c, textOf(TextCaps::madeCap(c)), pulledAsIs};
}

QString onlyFile(const QString& dir) {
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.tolvane.json")}, QDir::Files);
    return files.size() == 1 ? QDir(dir).filePath(files.first()) : QString();
}
} // namespace

Q_DECLARE_METATYPE(Made)

class CapsAtEveryDoorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;

    QString personal(SyncDevice& d) {
        return run(d.db().customSelect(QStringLiteral("SELECT id FROM workspaces"))).first().at(0).toText();
    }

    static qint64 count(AppDatabase& db, const TextField& f, const QString& value) {
        return run(db.customSelect(
                       QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(f.table, f.column),
                       {SqlValue(value)}))
            .first()
            .at(0)
            .toInteger();
    }

    // What a failure names: the field and the lengths of the texts the store holds in it.
    static QByteArray held(AppDatabase& db, const TextField& f) {
        QStringList lengths;
        for (const SqlRow& row :
             run(db.customSelect(QStringLiteral("SELECT length(\"%2\") FROM \"%1\"").arg(f.table, f.column))))
            lengths << QString::number(row.at(0).toInteger());
        return (f.table + QLatin1Char('.') + f.column + QStringLiteral(" of ") +
                QString::number(f.text.size()) + QStringLiteral(" characters; held: ") +
                lengths.join(QLatin1Char(',')))
            .toUtf8();
    }

    // The device's backup, written to a file and restored into an empty store: the store then
    // holds every field.
    static void restoresFromItsBackup(SyncDevice& d, const QList<TextField>& fields) {
        QTemporaryDir dir;
        FakeFileDialogs dialogs;
        ExportImportService from(d.db(), dialogs);
        dialogs.answers.enqueue(dir.path());
        const ExportOutcome written = run(from.exportToFile(run(from.exportAllData())));
        QVERIFY2(written.kind == ExportOutcome::Kind::Written, qPrintable(written.message));

        TestStore empty;
        ExportImportService into(empty.db(), dialogs);
        dialogs.answers.enqueue(onlyFile(dir.path()));
        const QJsonObject picked = run(into.importFromFile());
        QVERIFY2(picked.value(QStringLiteral("success")).toBool(),
                 qPrintable(picked.value(QStringLiteral("message")).toString()));
        const QJsonObject result = run(into.importData(picked.value(QStringLiteral("data")).toObject()));
        QVERIFY2(result.value(QStringLiteral("success")).toBool(),
                 qPrintable(result.value(QStringLiteral("message")).toString()));
        for (const TextField& f : fields)
            QVERIFY2(count(empty.db(), f, f.text) == 1, held(empty.db(), f).constData());
    }

private Q_SLOTS:
    void init() { twoHomesOnOneAccount(server, a, b, kUser, kPassword); }
    void cleanup() {
        b.reset();
        a.reset();
        server.reset();
    }

    // Each editor's largest output: pushed, pulled by the other device, and restored from the
    // backup of either device.
    void theLargestOfEachEditorPassesEveryPath_data() {
        QTest::addColumn<Made>("record");
        TextField delta = made("notes", "delta_json", false);
        TextField plain{QStringLiteral("notes"), QStringLiteral("content"), QString(), false};
        delta.text = deltaOf(TextCaps::madeCap(u"delta_json"));
        plain.text = delta.text.mid(12, delta.text.size() - 17) + QLatin1Char('\n');
        QTest::newRow("note") << Made{
            {QStringLiteral("INSERT INTO notes (id, workspace_id, title, delta_json, "
                            "content, created_at) VALUES ('c1', '%1', ?, ?, ?, 5)")},
            {made("notes", "title"), delta, plain}};
        TextField longTitle = made("notes", "title");
        longTitle.text = textOf(10'000);
        QTest::newRow("note titled on another client") << Made{
            {QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                            "VALUES ('c1', '%1', ?, 'b', '[{\"insert\":\"b\\n\"}]', 5)")},
            {longTitle}};
        QTest::newRow("page") << Made{
            {QStringLiteral("INSERT INTO pages (id, workspace_id, title, html_content, "
                            "created_at) VALUES ('c1', '%1', ?, ?, 5)")},
            {made("pages", "title"), made("pages", "html_content")}};
        QTest::newRow("event") << Made{
            {QStringLiteral("INSERT INTO events (id, workspace_id, title, description, date, recurrence, "
                            "created_at) VALUES ('c1', '%1', ?, ?, 1780000000, 'none', 5)")},
            {made("events", "title"), made("events", "description")}};
        QTest::newRow("alarm") << Made{{QStringLiteral("INSERT INTO alarms (id, workspace_id, title, time, "
                                                       "created_at) VALUES ('c1', '%1', ?, '07:00', 5)")},
                                       {made("alarms", "title")}};
        QTest::newRow("timing") << Made{
            {QStringLiteral("INSERT INTO timings (id, workspace_id, date, title, description, created_at) "
                            "VALUES ('c1', '%1', '2026-12-16', ?, ?, 5)")},
            {made("timings", "title"), made("timings", "description")}};
        QTest::newRow("timeline") << Made{
            {QStringLiteral("INSERT INTO timelines (id, workspace_id, title, "
                            "description, created_at) VALUES ('c1', '%1', ?, ?, 5)")},
            {made("timelines", "title"), made("timelines", "description")}};
        QTest::newRow("summary") << Made{
            {QStringLiteral("INSERT INTO summaries (id, workspace_id, title, description, importance, "
                            "created_at) VALUES ('c1', '%1', ?, ?, 'Standard', 5)")},
            {made("summaries", "title"), made("summaries", "description")}};
        QTest::newRow("goal book and goal") << Made{
            {QStringLiteral(
                 "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gb', '%1', ?, "
                 "5)"),
             QStringLiteral(
                 "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g1', 'gb', ?, "
                 "5)")},
            {made("goal_books", "title"), made("goals", "description")}};
        QTest::newRow("workspace") << Made{
            {QStringLiteral("INSERT INTO workspaces (id, name, description, icon, "
                            "color, created_at) VALUES ('c1', ?, ?, 'i', '#000', 5)")},
            {made("workspaces", "name"), made("workspaces", "description")}};
        QTest::newRow("theme") << Made{{QStringLiteral("INSERT INTO custom_themes (id, name, colors_json, "
                                                       "created_at) VALUES ('c1', ?, '{}', 5)")},
                                       {made("custom_themes", "name")}};
    }
    void theLargestOfEachEditorPassesEveryPath() {
        QFETCH(Made, record);
        const QString workspace = personal(*a);
        qsizetype next = 0;
        for (const QString& statement : std::as_const(record.statements)) {
            QList<SqlValue> args;
            for (qsizetype held = statement.count(QLatin1Char('?')); held > 0; --held)
                args << SqlValue(record.fields.at(next++).text);
            a->exec(statement.contains(QStringLiteral("%1")) ? statement.arg(workspace) : statement, args);
        }

        // A goal goes out in the cycle after its book has its server id.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        }
        QCOMPARE(a->errors(), QStringList());
        QCOMPARE(b->errors(), QStringList());
        // What both devices hold after the cycles: each field as made, a note's body as the
        // server's HTML of the whole Delta; the device that made the note keeps its Delta.
        QList<TextField> pulled;
        QList<TextField> kept;
        for (const TextField& f : std::as_const(record.fields)) {
            if (f.pulledAsIs) {
                pulled << f;
                kept << f;
            } else if (f.column == QLatin1String("delta_json")) {
                pulled << TextField{f.table, QStringLiteral("content"), QStringLiteral("<html>") + f.text};
                kept << f << pulled.last();
            }
        }
        for (const TextField& f : std::as_const(kept))
            QVERIFY2(count(a->db(), f, f.text) == 1, held(a->db(), f).constData());
        for (const TextField& f : std::as_const(pulled))
            QVERIFY2(count(b->db(), f, f.text) == 1, held(b->db(), f).constData());

        restoresFromItsBackup(*a, kept);
        restoresFromItsBackup(*b, pulled);
    }

    // Text longer than any screen lays out still never comes in from the server: the other
    // device keeps none of it and logs why.
    void aTitleOf52MillionCharactersIsRefused() {
        a->exec(QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                               "VALUES ('huge', ?, ?, 'b', '[{\"insert\":\"b\\n\"}]', 5)"),
                {SqlValue(personal(*a)), SqlValue(QString(52'000'000, QLatin1Char('t')))});
        a->sync();
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 1);
        b->sync();
        QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE length(title) > 1000")), 0);
        QVERIFY2(
            b->errors()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("52,000,000 characters, more than the 32,767 this field holds")),
            qPrintable(b->errors().join(QLatin1Char('\n'))));
    }
};

TOLVANE_TEST_MAIN(CapsAtEveryDoorTest)
#include "tst_caps_at_every_door.moc"
