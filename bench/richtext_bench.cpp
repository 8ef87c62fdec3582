// A 1.5 MB note of mixed formatting through every step the editor and the sync take: reading the
// stored JSON, loading it into the editor's document, reading the document back and writing the
// JSON, writing the server's HTML and reading that HTML back. The baseline is Qt's own JSON
// parser on the same text, measured in the same run; each step is also shown as a ratio to it.
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/richtext/delta_html_writer.h"
#include "core/richtext/html_to_delta.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Compared with the running estimate in makeNote, not with real output; main prints the true UTF-8
// size of the note.
constexpr qsizetype kTargetBytes = 1'560'000;
// An odd count gives medianMs a true middle value: with 5 sorted times it takes index 2.
constexpr int kRuns = 5;

// Builds the note deterministically from the counter i, so each run of the program measures the
// same text. Block formats such as header or list sit on the op holding the newline, inline
// formats on the text runs.
QString makeNote() {
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while the planning "
                                         "meeting runs late and everyone waits ");
    Delta delta;
    int i = 0;
    while (delta.toJson().size() < 16) // seed once
        delta.insert(QStringLiteral("Start\n"));
    QList<DeltaOp> ops = delta.ops();
    qsizetype bytes = 0;
    // Estimates an op as its UTF-16 length plus a flat 40 for the JSON around it. The length is
    // read before the op is moved into the list.
    auto add = [&](DeltaOp op) {
        bytes += op.text.size() + 40;
        ops.append(std::move(op));
    };
    while (bytes < kTargetBytes) {
        const QString n = QString::number(i);
        // Eight paragraph kinds in rotation; i % 8 == 7 falls to the default branch.
        switch (i % 8) {
        case 0:
            add(DeltaOp::textRun(QStringLiteral("Section ") + n));
            // Levels stay within 1 to 3: i = 0 gives 1, i = 8 gives 3, i = 16 gives 2.
            add(DeltaOp::textRun(QStringLiteral("\n"), {{QStringLiteral("header"), 1 + i % 3}}));
            break;
        case 1:
            add(DeltaOp::textRun(words.left(40)));
            add(DeltaOp::textRun(QStringLiteral("bold words"), {{QStringLiteral("bold"), true}}));
            add(DeltaOp::textRun(words.mid(40)));
            add(DeltaOp::textRun(QStringLiteral("a link"),
                                 {{QStringLiteral("link"), QStringLiteral("https://example.com/") + n}}));
            add(DeltaOp::textRun(QStringLiteral("\n")));
            break;
        case 2:
            add(DeltaOp::textRun(words, {{QStringLiteral("italic"), true},
                                         {QStringLiteral("color"), QStringLiteral("#3f51b5")}}));
            add(DeltaOp::textRun(
                words, {{QStringLiteral("size"), 18.0}, {QStringLiteral("font"), QStringLiteral("Lato")}}));
            add(DeltaOp::textRun(QStringLiteral("\n"),
                                 {{QStringLiteral("align"), QStringLiteral("justify")}}));
            break;
        case 3:
        case 4:
            add(DeltaOp::textRun(QStringLiteral("Item ") + n + QLatin1Char(' ') + words.left(50)));
            {
                // Since 8 is even, case 3 always has an odd i and makes bullets, while case 4
                // makes ordered items.
                QJsonObject item{
                    {QStringLiteral("list"), i % 2 ? QStringLiteral("bullet") : QStringLiteral("ordered")}};
                // Level zero is expressed by leaving the key out: i = 3 has no indent, i = 4 gets
                // 1, i = 11 gets 2.
                if (i % 3)
                    item.insert(QStringLiteral("indent"), i % 3);
                add(DeltaOp::textRun(QStringLiteral("\n"), item));
            }
            break;
        case 5:
            // The leading spaces must survive the trip through HTML, or the final comparison in
            // main fails.
            add(DeltaOp::textRun(QStringLiteral("    let value") + n + QStringLiteral(" = compute(a, b);")));
            add(DeltaOp::textRun(QStringLiteral("\n"), {{QStringLiteral("code-block"), true}}));
            break;
        case 6:
            add(DeltaOp::textRun(QStringLiteral("قال الحكيم: ") + words.left(30)));
            add(DeltaOp::textRun(QStringLiteral("\n"), {{QStringLiteral("direction"), QStringLiteral("rtl")},
                                                        {QStringLiteral("align"), QStringLiteral("right")}}));
            break;
        default:
            add(DeltaOp::textRun(words, {{QStringLiteral("underline"), true},
                                         {QStringLiteral("background"), QStringLiteral("#ffeb3b")}}));
            add(DeltaOp::textRun(QStringLiteral("\n"), {{QStringLiteral("blockquote"), true}}));
        }
        ++i;
    }
    // main compares JSON as exact text, so a mere difference in how runs are split would count as
    // a change; hence the note is normalized before it is written.
    return Delta(ops).normalized().toJson();
}

// Times kRuns calls of the step and returns the median in milliseconds, which a single slow run
// barely moves. Steps that assign to a captured variable leave the last run's result there for the
// caller.
double medianMs(const std::function<void()>& step) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    // Has to precede the QGuiApplication constructor, which picks the platform plugin. A non-empty
    // value from the environment is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QString json = makeNote();
    const QByteArray bytes = json.toUtf8();
    std::printf("note: %.2f MB of delta_json\n", double(bytes.size()) / 1e6);

    // The divisor for every ratio printed below.
    const double baseline = medianMs([&] { QJsonDocument::fromJson(bytes); });

    Delta delta;
    const double parse = medianMs([&] { delta = *Delta::fromJson(bytes); });
    QTextDocument document;
    // Runs after the first load into a document that already holds the note. The read step below
    // depends on this one having filled it.
    const double load = medianMs([&] { DeltaDocument::load(delta, &document); });
    QString written;
    const double readBack = medianMs([&] { written = DeltaDocument::read(&document).toJson(); });
    QString html;
    const double toHtml = medianMs([&] { html = deltaToHtml(delta); });
    std::optional<Delta> fromHtml;
    const double htmlBack = medianMs([&] { fromHtml = htmlToDelta(html); });

    std::printf("baseline QJsonDocument::fromJson    %8.1f ms\n", baseline);
    // The target text is only printed; a missed target doesn't change the exit code.
    const auto line = [&](const char* name, double ms, const char* target) {
        std::printf("%-36s %8.1f ms  %5.1fx baseline  %s\n", name, ms, ms / baseline, target);
    };
    line("Delta parse", parse, "");
    line("Delta -> QTextDocument", load, load < 300 ? "(target 300 ms: met)" : "(target 300 ms: MISSED)");
    line("QTextDocument -> Delta -> JSON", readBack,
         readBack < 100 ? "(target 100 ms: met)" : "(target 100 ms: MISSED)");
    line("Delta -> HTML", toHtml, "");
    line("HTML -> Delta", htmlBack, "");
    std::printf("html: %.2f MB; JSON after the editor round trip %s\n", double(html.toUtf8().size()) / 1e6,
                written == json ? "is byte-identical" : "DIFFERS");
    // An empty result counts as a difference and is never dereferenced.
    const bool htmlSame = fromHtml && fromHtml->toJson() == json;
    if (!htmlSame && fromHtml) {
        const QString back = fromHtml->toJson();
        qsizetype i = 0;
        while (i < back.size() && back.at(i) == json.at(i))
            ++i;
        // Shows up to 100 characters before the mismatch and 200 from it on. Near the start the
        // window shrinks: i = 30 asks for position -70, and mid returns the first 230 characters.
        std::printf("first difference at %lld:\n  %s\n  %s\n", (long long)i,
                    qPrintable(back.mid(i - 100, 300)), qPrintable(json.mid(i - 100, 300)));
    }
    std::printf("document after the HTML round trip %s\n", htmlSame ? "is identical" : "DIFFERS");
    // Success means both round trips gave back the exact JSON, whatever the timings.
    return written == json && htmlSame ? 0 : 1;
}
