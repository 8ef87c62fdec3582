// The application's REST server, stand-alone on loopback with a few seeded accounts, so that the
// application can be tried end to end. Not for real use: everything lives in memory.

#include "support/fake_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

namespace {
// Fills the server with accounts first, then the content. The feed entries carry author ids as
// literals, 1 for demo and 2 for secure, and are not read back from the accounts.
void seed(FakeServer& server) {
    server.addUser(QStringLiteral("demo"), QStringLiteral("demo@tolvane.test"),
                   QStringLiteral("demo-password"));
    // The returned reference is finished with before the next addUser, so nothing here relies on
    // it staying valid while accounts are added.
    FakeServer::User& secure = server.addUser(QStringLiteral("secure"), QStringLiteral("secure@tolvane.test"),
                                              QStringLiteral("secure-password"));
    secure.twoFactor = true;
    // The start-up text in main repeats this code and the passwords, so a change here has to be
    // made there too.
    secure.otp = QStringLiteral("123456");
    FakeServer::User& banned = server.addUser(QStringLiteral("banned"), QStringLiteral("banned@tolvane.test"),
                                              QStringLiteral("banned-password"));
    banned.banned = true;
    banned.banReason = QStringLiteral("Repeated spam in shared workspaces.");
    banned.bannedUntil = QStringLiteral("2030-01-01T00:00:00Z");

    // One newsletter is unread and has an excerpt, the other is read and has an empty one, so both
    // forms can be seen in a list.
    server.setNewsletters(QJsonArray{
        QJsonObject{{"id", 1},
                    {"title", "Welcome to Tolvane"},
                    {"excerpt", "A short tour of workspaces, notes and timers."},
                    {"html_body", "<h1>Welcome</h1><p>Everything you write stays on your device first.</p>"},
                    {"published_at", "2026-01-05T09:00:00Z"},
                    {"is_read", false}},
        QJsonObject{{"id", 2},
                    {"title", "Sharing notes"},
                    {"excerpt", ""},
                    {"html_body", "<p>Make a note <b>public</b> and share its link.</p>"},
                    {"published_at", "2026-02-10T12:30:00Z"},
                    {"is_read", true}},
    });
    // The public tokens of these two entries are the keys under which their contents are set
    // further down. An entry whose token changes needs the same change there.
    server.setFeed(QJsonArray{
        QJsonObject{{"id", 101},
                    {"content_type", "note"},
                    {"title", "Weekly planning template"},
                    {"excerpt", "How I plan my week in ten minutes."},
                    {"author", "demo"},
                    {"author_id", 1},
                    {"public_token", "note-weekly"},
                    {"created_at", "2026-03-01T08:00:00Z"},
                    {"views", 12},
                    {"likes", 3},
                    {"community_visible", true}},
        QJsonObject{{"id", 102},
                    {"content_type", "page"},
                    {"title", "Reading list"},
                    {"excerpt", "Books for the spring."},
                    {"author", "demo"},
                    {"author_id", 1},
                    {"public_token", "page-reading"},
                    {"created_at", "2026-03-02T08:00:00Z"},
                    {"views", 5},
                    {"likes", 1},
                    {"community_visible", true}},
    });
    // Enough further posts for the feed to page as it scrolls.
    QJsonArray feed = server.feed();
    // Works on a local copy of the feed, so the server keeps just the two posts above until
    // setFeed below hands the longer list back. The ids run from 200 to 229, clear of 101 and 102,
    // and every third post is a page, which makes 10 pages and 20 notes.
    for (int i = 0; i < 30; ++i) {
        const bool page = i % 3 == 0;
        // The token counts from 0 and the title from 1: i = 4 gives note-sample-4 with the title
        // "Sample note 5".
        const QString token =
            QStringLiteral("%1-sample-%2").arg(page ? QStringLiteral("page") : QStringLiteral("note")).arg(i);
        // Several fields vary with i so that the posts differ. The day is 1 + i % 27, padded to
        // two digits, so it stays between 01 and 27 and is valid in February: i = 26 gives 27 and
        // i = 27 starts again at 01. Posts whose i divides by 4 belong to secure, the others to
        // demo.
        feed.append(QJsonObject{
            {"id", 200 + i},
            {"content_type", page ? "page" : "note"},
            {"title", QStringLiteral("Sample %1 %2")
                          .arg(page ? QStringLiteral("page") : QStringLiteral("note"))
                          .arg(i + 1)},
            {"excerpt", i % 2 ? QStringLiteral("A few words about it.") : QString()},
            {"author", i % 4 ? "demo" : "secure"},
            {"author_id", i % 4 ? 1 : 2},
            {"public_token", token},
            {"created_at", QStringLiteral("2026-02-%1T12:00:00Z").arg(1 + i % 27, 2, 10, QLatin1Char('0'))},
            {"views", i * 3},
            {"likes", i % 5},
            {"community_visible", true}});
        // Uses the same kind and token as the feed entry just added, so that each sample post has
        // content to open.
        server.setPublicContent(
            page ? QStringLiteral("page") : QStringLiteral("note"), token,
            QJsonObject{
                {"title", QStringLiteral("Sample %1").arg(i + 1)},
                {"html", QStringLiteral("<h2>Sample %1</h2><p>Shared from the test server.</p>").arg(i + 1)},
                {"author", "demo"}});
    }
    server.setFeed(feed);
    server.setPublicContent(QStringLiteral("note"), QStringLiteral("note-weekly"),
                            QJsonObject{{"title", "Weekly planning template"},
                                        {"html", "<h2>Monday</h2><p>Pick three goals.</p>"},
                                        {"paper_color", "#FFF8E1"},
                                        {"author", "demo"}});
    // Belongs to the second entry of the feed. It has an emoji where the note above has a paper
    // colour, so each optional field occurs once.
    server.setPublicContent(QStringLiteral("page"), QStringLiteral("page-reading"),
                            QJsonObject{{"title", "Reading list"},
                                        {"html", "<ul><li>A book</li><li>Another book</li></ul>"},
                                        {"author", "demo"},
                                        {"emoji", "📚"}});
    server.setNotifications(QJsonArray{
        QJsonObject{{"id", "6f1c2d3e-4b5a-4c6d-8e7f-9a0b1c2d3e4f"},
                    {"title", "Welcome"},
                    {"body", "Your account is ready."},
                    {"type", "system"},
                    {"is_read", false},
                    {"created_at", "2026-01-05T09:00:00Z"}},
    });
}
} // namespace

// Reads the options, listens, seeds the accounts and content, applies the options to the server,
// and then serves requests until the event loop ends.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane_test_server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local test server for Tolvane (in memory, loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    parser.addOption(portOption);
    const QCommandLineOption refuseOption(
        QStringLiteral("refuse-title"),
        QStringLiteral("Refuses every pushed record whose title or name contains the text, as a server "
                       "that finds a field invalid would."),
        QStringLiteral("text"));
    parser.addOption(refuseOption);
    const QCommandLineOption paddingOption(
        QStringLiteral("pull-padding"),
        QStringLiteral("Pads every pull answer with that many megabytes of white space, sent as fast as "
                       "the connection takes them: a large download without records to hold."),
        QStringLiteral("megabytes"));
    parser.addOption(paddingOption);
    // Ends the program itself after --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    FakeServer server;
    const quint16 port = quint16(parser.value(portOption).toUInt());
    QTextStream out(stdout);
    // Listening comes before seeding, so a port that cannot be had ends the program with code 1 at
    // once. The message goes to stderr, and stdout carries only the banner and the requests.
    if (!server.listenOn(QHostAddress::LocalHost, port)) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    seed(server);
    // Without the option the text is empty and reads as 0, so no padding is asked for. The product
    // is taken in 64 bits: 3 becomes 3145728 bytes, and 4096 megabytes still fit.
    server.padPullAnswers(qint64(parser.value(paddingOption).toLongLong()) * 1024 * 1024);
    if (const QString marker = parser.value(refuseOption); !marker.isEmpty()) {
        // The marker is captured by value because the hook outlives this block. The comparison is
        // case-sensitive, and a field that is absent or not a string reads as empty, which never
        // contains the marker.
        server.sync().refuse = [marker](const QString&,
                                        const QJsonObject& item) -> std::optional<QJsonObject> {
            // The title is looked at first and the first match returns, so a record with the text
            // in both fields is refused for its title alone.
            for (const QString& key : {QStringLiteral("title"), QStringLiteral("name")}) {
                if (item.value(key).toString().contains(marker))
                    return QJsonObject{{key, QJsonArray{QStringLiteral("This value is not allowed.")}}};
            }
            return std::nullopt;
        };
    }
    // Everything lives in memory, so a restart loses every record; like a real server whose data
    // was lost, it never hands out an id of an earlier run again.
    server.sync().idPrefix = QStringLiteral("srv-%1-").arg(QDateTime::currentSecsSinceEpoch());
    // The stream is captured by reference, which holds because main stays in exec while requests
    // arrive. Each line is flushed so that it shows at once, even when the output goes to a pipe.
    QObject::connect(&server, &FakeServer::requestReceived, &server, [&out](const RecordedRequest& r) {
        out << r.method << " /api/" << r.path << "\n";
        out.flush();
    });
    out << "Tolvane test server on " << server.baseUrl().toString() << "\n"
        << "Accounts: demo / demo-password; secure / secure-password (code 123456); "
           "banned / banned-password\n";
    // Without this the banner could stay in the stream's buffer, as exec does not return while the
    // server runs.
    out.flush();
    return app.exec();
}
