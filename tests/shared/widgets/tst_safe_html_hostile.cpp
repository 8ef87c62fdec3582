// Hostile documents shown through SafeHtmlView on a high-DPI screen (scale 2, where Qt looks for
// "@2x" variants of every image on disk). Every case must render without a runaway (its work
// bounded whatever the document's size), without a crash, without opening or probing any path the
// document names, and without a connection.
// The file-system check runs the rendering again under strace, which sees every path the
// process touches, whoever asks for it (Qt, its image and SVG plug-ins, libxml2).
#include "core/utils/html_sanitizer.h"
#include "shared/widgets/safe_html_view.h"
#include "support/fake_platform.h"
#include "support/sanitizers.h"
#include "support/test_main.h"
#include "support/thread_cpu_clock.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace {
// Every path the documents name carries this marker, so the trace can be searched for it.
const QString kMarker = QStringLiteral("tolvane-bait");
// The work of the UI thread to show a case (parse, lay out, paint top and bottom) is its own CPU
// time, not the wall clock: on a machine busy with other work (a parallel test run) the thread
// also waits for a core, which says nothing about the document. The heaviest case takes about a
// second of it on a busy machine; only a runaway (a layout whose time explodes with nesting or
// size) reaches this.
constexpr qint64 kRunawayMs = TestSupport::timeBound(15'000);
// The caps hold the work whatever the input's size: a case built four times as large may cost
// no more than twice as much, plus this for the noise of a busy machine in a short case.
// Without them it costs four times as much or more.
constexpr qint64 kGrowthSlackMs = TestSupport::timeBound(100);

QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString repeat(const QString& text, int times) {
    QString out;
    out.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

QString nested(const QString& open, const QString& close, int depth,
               const QString& inner = QStringLiteral("x")) {
    return repeat(open, depth) + inner + repeat(close, depth);
}

QString dataUrl(const QString& type, const QByteArray& bytes) {
    return QStringLiteral("data:%1;base64,%2").arg(type, QString::fromLatin1(bytes.toBase64()));
}

// An SVG whose renderer would fetch what it references.
QByteArray svgReferring(const QString& target) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" height=\"8\">"
                          "<image xlink:href=\"%1\" width=\"8\" height=\"8\"/>"
                          "<use xlink:href=\"%1#a\"/></svg>")
        .arg(target)
        .toUtf8();
}

struct Bait {
    QString dir;
    quint16 port = 0;
};

// Whether this process is the one the trace watches (it then takes the parent's bait).
bool underTrace() {
    return !qEnvironmentVariableIsEmpty("TOLVANE_BAIT_DIR");
}

// The bait folder and loopback port that the documents point at: the parent's when this
// process runs under the trace, else its own.
Bait bait(std::optional<QTemporaryDir>& own, QTcpServer& server) {
    Bait b;
    if (underTrace()) {
        b.dir = qEnvironmentVariable("TOLVANE_BAIT_DIR");
        b.port = quint16(qEnvironmentVariableIntValue("TOLVANE_BAIT_PORT"));
        return b;
    }
    own.emplace(QDir::tempPath() + QLatin1Char('/') + kMarker + QStringLiteral("-XXXXXX"));
    b.dir = own->path();
    QFile png(own->filePath(QStringLiteral("image.png")));
    png.open(QIODevice::WriteOnly);
    png.write(pngBytes());
    server.listen(QHostAddress::LocalHost);
    b.port = server.serverPort();
    return b;
}

// The hostile document of `kind`, pointing at the bait; the kinds made by repeating something
// (nesting, letters, paragraphs) repeat it `times` as often.
QString hostileHtml(const QString& kind, const Bait& b, int times) {
    const QString file = b.dir + QStringLiteral("/image.png");
    const QString remote = QStringLiteral("http://127.0.0.1:%1/%2.png").arg(b.port).arg(kMarker);
    const QString img = QStringLiteral("<p>before <img src=\"%1\" width=\"40\" height=\"40\"> after</p>");
    if (kind == QLatin1String("3000 nested table cells"))
        return nested(QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>"), 3000 * times);
    if (kind == QLatin1String("30 nested tables"))
        return nested(QStringLiteral("<table border=1><tr><td>a</td><td>"),
                      QStringLiteral("</td></tr></table>"), 30 * times);
    if (kind == QLatin1String("5000 nested lists"))
        return nested(QStringLiteral("<ul><li>item"), QStringLiteral("</li></ul>"), 5000 * times);
    if (kind == QLatin1String("10000 nested divs"))
        return nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 10000 * times);
    if (kind == QLatin1String("5000 nested inline elements"))
        return nested(QStringLiteral("<b><i>"), QStringLiteral("</i></b>"), 5000 * times);
    if (kind == QLatin1String("huge word"))
        return QStringLiteral("<p>") + QString(900 * 1000 * times, QLatin1Char('w')) + QStringLiteral("</p>");
    if (kind == QLatin1String("huge document"))
        return repeat(QStringLiteral("<p>Release notes line with <b>some</b> words in it.</p>"),
                      100000 * times);
    if (kind == QLatin1String("huge spans and sizes"))
        return QStringLiteral("<table><tr><td colspan=\"100000000\" rowspan=\"100000000\" "
                              "width=\"99999999\">x</td></tr>"
                              "</table><p style=\"font-size: 100000px\">big</p><hr width=\"99999999\">"
                              "<img src=\"%1\" width=\"200000\" height=\"200000\">")
            .arg(dataUrl(QStringLiteral("image/png"), pngBytes()));
    if (kind == QLatin1String("SVG data image with file reference"))
        return img.arg(
            dataUrl(QStringLiteral("image/svg+xml"), svgReferring(QUrl::fromLocalFile(file).toString())));
    if (kind == QLatin1String("SVG data image with remote reference"))
        return img.arg(dataUrl(QStringLiteral("image/svg+xml"), svgReferring(remote)));
    if (kind == QLatin1String("SVG disguised as PNG"))
        return img.arg(dataUrl(QStringLiteral("image/png"), svgReferring(file)));
    if (kind == QLatin1String("file image"))
        return img.arg(QUrl::fromLocalFile(file).toString());
    if (kind == QLatin1String("absolute path image"))
        return img.arg(file);
    if (kind == QLatin1String("UNC image"))
        return img.arg(QStringLiteral("//%1-host/share/image.png").arg(kMarker));
    if (kind == QLatin1String("back-slash UNC image"))
        return img.arg(QStringLiteral("\\\\%1-host\\share\\image.png").arg(kMarker));
    if (kind == QLatin1String("relative image"))
        return img.arg(kMarker + QStringLiteral("-relative.png"));
    if (kind == QLatin1String("remote image"))
        return img.arg(remote);
    if (kind == QLatin1String("protocol-relative image"))
        return img.arg(QStringLiteral("//127.0.0.1:%1/%2.png").arg(b.port).arg(kMarker));
    if (kind == QLatin1String("CSS url() in style"))
        return QStringLiteral("<p style=\"background-image: url('%1'); background: url(%2)\">x</p>"
                              "<span style=\"list-style-image: url(%1)\">y</span>")
            .arg(file, remote);
    if (kind == QLatin1String("style sheet link and import"))
        return QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><style>@import url(%2); p { background: "
                              "url(%1) }</style><p>x</p>")
            .arg(file, remote);
    if (kind == QLatin1String("table and body backgrounds"))
        return QStringLiteral("<body background=\"%1\"><table background=\"%2\"><tr><td background=\"%1\">x"
                              "</td></tr></table></body>")
            .arg(file, remote);
    return QString();
}

// The UI thread's own work, in ms, to show `html` in `view`: parsed, laid out, painted at the top
// and at the bottom. Logged with what it took, under `label`.
qint64 workToShow(SafeHtmlView& view, const QString& html, const QString& label) {
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = TestSupport::threadCpuMs();
    const qsizetype rebuilt = HtmlSanitizer::sanitize(html).html.size();
    const qint64 sanitizing = timer.restart();
    view.setHtml(html);
    QCoreApplication::processEvents();
    const QSizeF size = view.document()->documentLayout()->documentSize();
    view.grab();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.grab();
    const qint64 elapsed = timer.elapsed();
    const qint64 work = TestSupport::threadCpuMs() - cpuStart;
    qInfo().noquote() << QStringLiteral("%1: %2 ms, %7 ms of work (%3 characters in, %4 rebuilt in "
                                        "%5 ms, document %6 px high)")
                             .arg(label)
                             .arg(elapsed)
                             .arg(html.size())
                             .arg(rebuilt)
                             .arg(sanitizing)
                             .arg(qRound(size.height()))
                             .arg(work);
    return work;
}

} // namespace

class SafeHtmlHostileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void rendersWithinBound_data() {
        QTest::addColumn<QString>("kind");
        // Whether the case is made by repeating something, so that it can be made larger.
        QTest::addColumn<bool>("sized");
        const char* sizedKinds[] = {
            "3000 nested table cells",     "30 nested tables", "5000 nested lists", "10000 nested divs",
            "5000 nested inline elements", "huge word",        "huge document",
        };
        for (const char* kind : sizedKinds)
            QTest::newRow(kind) << QString::fromLatin1(kind) << true;
        const char* kinds[] = {
            "huge spans and sizes",
            "SVG data image with file reference",
            "SVG data image with remote reference",
            "SVG disguised as PNG",
            "file image",
            "absolute path image",
            "UNC image",
            "back-slash UNC image",
            "relative image",
            "remote image",
            "protocol-relative image",
            "CSS url() in style",
            "style sheet link and import",
            "table and body backgrounds",
        };
        for (const char* kind : kinds)
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
    }

    void rendersWithinBound() {
        QFETCH(QString, kind);
        QFETCH(bool, sized);
        std::optional<QTemporaryDir> own;
        QTcpServer server;
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] { ++connections; });
        const Bait b = bait(own, server);
        const QString html = hostileHtml(kind, b, 1);
        QVERIFY2(!html.isEmpty(), qPrintable(kind));

        FakeUrlOpener opener;
        SafeHtmlView view(&opener);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const qint64 work = workToShow(view, html, kind);
        // Tracing slows every call down, and names nothing more for a larger case: the bounds hold
        // for the untraced run.
        if (!underTrace()) {
            QVERIFY2(work < kRunawayMs,
                     qPrintable(QStringLiteral("%1 took %2 ms of work").arg(kind).arg(work)));
            if (sized) {
                // Each at best of three tries: a machine busy with other programs slows a try down
                // now and then, while a growing cost shows in every one of them.
                const QString grown = hostileHtml(kind, b, 4);
                SafeHtmlView larger(&opener);
                larger.resize(600, 400);
                larger.show();
                QVERIFY(QTest::qWaitForWindowExposed(&larger));
                const QString label = kind + QStringLiteral(", four times as large");
                qint64 small = work;
                qint64 large = workToShow(larger, grown, label);
                for (int attempt = 1; attempt < 3 && large >= 2 * small + kGrowthSlackMs; ++attempt) {
                    small = std::min(small, workToShow(view, html, kind));
                    large = std::min(large, workToShow(larger, grown, label));
                }
                QVERIFY2(large < 2 * small + kGrowthSlackMs,
                         qPrintable(QStringLiteral("%1: %2 ms of work, four times as large %3 ms")
                                        .arg(kind)
                                        .arg(small)
                                        .arg(large)));
            }
        }
        // Every referenced image that is not a raster data: image is gone from the document.
        QVERIFY(!view.document()->toHtml().contains(kMarker));
        QCoreApplication::processEvents();
        QCOMPARE(connections, 0);
    }

    void neverOpensOrProbesNamedPathsNorConnects() {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QTemporaryDir baitDir(QDir::tempPath() + QLatin1Char('/') + kMarker + QStringLiteral("-XXXXXX"));
        QFile png(baitDir.filePath(QStringLiteral("image.png")));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(pngBytes());
        png.close();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTemporaryDir work;
        const QString trace = work.filePath(QStringLiteral("trace.txt"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVANE_BAIT_DIR"), baitDir.path());
        env.insert(QStringLiteral("TOLVANE_BAIT_PORT"), QString::number(server.serverPort()));
        // A sanitized build's leak check cannot run under a tracer; the trace is what is checked.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        child.setProcessEnvironment(env);
        // Relative names carry the marker themselves, wherever the process runs.
        child.setWorkingDirectory(work.path());
        child.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                             QStringLiteral("trace=%file,%network"), QStringLiteral("-o"), trace,
                             QCoreApplication::applicationFilePath(), QStringLiteral("rendersWithinBound")});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QFile log(trace);
        if (!log.open(QIODevice::ReadOnly) || log.size() == 0)
            QSKIP("strace cannot trace here (no ptrace)");
        QVERIFY2(child.exitCode() == 0, output.constData());

        const QList<QByteArray> lines = log.readAll().split('\n');
        QByteArrayList touched;
        const QByteArray port = QByteArray::number(server.serverPort());
        for (const QByteArray& line : lines) {
            const bool named = line.contains(kMarker.toUtf8());
            const bool connected = line.contains("connect(") && line.contains("htons(" + port + ")");
            if (named || connected)
                touched << line;
        }
        QVERIFY2(touched.isEmpty(), touched.join('\n').constData());
        QVERIFY(!server.waitForNewConnection(0));
        // The times, for the record.
        for (const QByteArray& line : output.split('\n')) {
            if (line.contains(" ms ("))
                qInfo("%s", line.constData());
        }
    }
};

int main(int argc, char** argv) {
    // Before the application exists: the whole process renders at scale 2.
    qputenv("QT_SCALE_FACTOR", "2");
    TestSupport::prepareProcess();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SafeHtmlHostileTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safe_html_hostile.moc"
