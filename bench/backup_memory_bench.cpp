// Planning and merging a backup file near the size cap: the peak memory of the process (VmHWM,
// reset before each step) while the file is read and checked, and while it is merged, set
// against the file's size, with the time each step takes. The file (about 200 MB by default, or
// the size in MB given as the argument) is generated, never committed.
#include "core/database/app_database.h"
#include "core/platform/file_dialogs.h"
#include "core/services/export_import_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <qcorotask.h>

namespace {
class OneFile final : public FileDialogs {
public:
    QString file;
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList) override { co_return file; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QString, QStringList) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseDirectory(QString, QString) override { co_return std::nullopt; }
};

// Peak resident memory since the last reset, in MB.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Writes a backup of `megabytes` MB: ten workspaces of notes with a body of a few kilobytes,
// their text twice (as a Delta and as plain text), written in pieces to keep the bench small.
qint64 writeBackup(const QString& path, int megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const qint64 target = qint64(megabytes) * 1'000'000;
    QByteArray sentence;
    for (int i = 0; i < 30; ++i)
        sentence += "A line of a long note, with \\\"quotes\\\" and words enough to look like writing. ";
    file.write(
        "{\n  \"version\": \"1.0.0\",\n  \"exportedAt\": \"2026-03-05T10:00:00.000\",\n  \"workspaces\": [");
    const int workspaces = 10;
    const qint64 perWorkspace = target / workspaces;
    int note = 0;
    for (int w = 0; w < workspaces; ++w) {
        file.write(w ? ",\n" : "\n");
        file.write(
            QStringLiteral(
                "    {\"id\": \"ws_%1\", \"serverId\": null, \"name\": \"Workspace %1\", \"createdAt\": "
                "\"2026-03-01T09:00:00.000\", \"notes\": [")
                .arg(w)
                .toUtf8());
        const qint64 start = file.size();
        bool first = true;
        while (file.size() - start < perWorkspace) {
            QByteArray record = first ? "\n" : ",\n";
            first = false;
            record += "      {\"id\": \"note_" + QByteArray::number(note) + "\", \"serverId\": \"srv_" +
                      QByteArray::number(note) + "\", \"userId\": \"user_1\", \"title\": \"Note " +
                      QByteArray::number(note) + "\", \"content\": \"" + sentence +
                      "\", \"deltaJson\": \"[{\\\"insert\\\":\\\"" + sentence.replace("\\\"", "'") +
                      "\\\\n\\\"}]\", \"paperColor\": \"#FFFFFF\", \"createdAt\": "
                      "\"2026-03-01T09:00:00.000\", \"updatedAt\": null}";
            file.write(record);
            ++note;
        }
        file.write("\n    ]}");
    }
    file.write("\n  ],\n  \"customThemes\": [],\n  \"stopwatchRuns\": []\n}\n");
    return file.size();
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    QTemporaryDir dir;
    OneFile dialogs;
    dialogs.file = dir.filePath(QStringLiteral("big.tolvane.json"));
    const double fileMegabytes = double(writeBackup(dialogs.file, megabytes)) / (1024.0 * 1024.0);

    AppDatabase target(DatabaseConnection::atPath(dir.filePath(QStringLiteral("target.db"))));
    QCoro::waitFor(target.customStatement(QStringLiteral("DELETE FROM workspaces")));
    ExportImportService importer(target, dialogs);
    const double before = peakMegabytes();

    resetPeak();
    QElapsedTimer clock;
    clock.start();
    QJsonObject picked = QCoro::waitFor(importer.importFromFile());
    const double readSeconds = clock.elapsed() / 1000.0;
    const double readPeak = peakMegabytes();
    if (!picked.value(QStringLiteral("success")).toBool()) {
        std::printf("reading failed: %s\n", qPrintable(picked.value(QStringLiteral("message")).toString()));
        return 1;
    }
    resetPeak();
    clock.restart();
    QJsonObject data = picked.value(QStringLiteral("data")).toObject();
    picked = QJsonObject();
    const QJsonObject result = QCoro::waitFor(importer.importData(std::move(data)));
    const double mergeSeconds = clock.elapsed() / 1000.0;
    const double mergePeak = peakMegabytes();

    std::printf("backup file %.1f MB; process before reading %.1f MB\n", fileMegabytes, before);
    std::printf("  read and check: %.2f s, peak %.1f MB (%.2fx the file)\n", readSeconds, readPeak,
                readPeak / fileMegabytes);
    std::printf("  plan and merge: %.2f s, peak %.1f MB (%.2fx the file); %s\n", mergeSeconds, mergePeak,
                mergePeak / fileMegabytes, qPrintable(result.value(QStringLiteral("message")).toString()));
    const bool ok = result.value(QStringLiteral("success")).toBool() && readPeak < 2.2 * fileMegabytes &&
                    mergePeak < 2.2 * fileMegabytes;
    return ok ? 0 : 1;
}
