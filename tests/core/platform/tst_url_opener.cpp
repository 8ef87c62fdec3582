/*
 * Checks which addresses the opener lets through: each row pairs an address with the expected
 * verdict, and the test compares it with both the return value of open and the list of addresses
 * recorded as opened.
 */
#include "support/fake_platform.h"
#include "support/test_main.h"

class UrlOpenerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyWebAndMailAddressesOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://example.org/docs/") << true;
        // QUrl lower-cases the scheme when it parses, so this arrives as http.
        QTest::newRow("http upper-case scheme") << QStringLiteral("HTTP://example.org") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:team@example.org") << true;
        // The third slash ends an empty host, leaving /etc/passwd as the path.
        QTest::newRow("https without host") << QStringLiteral("https:///etc/passwd") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("custom scheme") << QStringLiteral("ms-settings:privacy") << false;
        QTest::newRow("relative") << QStringLiteral("/workspaces") << false;
        QTest::newRow("empty mailto") << QStringLiteral("mailto:") << false;
        QTest::newRow("mailto without host") << QStringLiteral("mailto:team") << false;
        QTest::newRow("mailto with subject") << QStringLiteral("mailto:team@example.org?subject=Hi") << true;
        QTest::newRow("mailto with subject and body")
            << QStringLiteral("mailto:team@example.org?subject=Hi&body=See%20you") << true;
        QTest::newRow("mailto attaching a file")
            << QStringLiteral("mailto:team@example.org?attach=/etc/passwd") << false;
        // The refused key comes second and capitalised, so looking at the first query item alone,
        // or matching case exactly, would miss it.
        QTest::newRow("mailto attachment after a subject")
            << QStringLiteral("mailto:team@example.org?subject=Hi&Attachment=C:%5Csecret.txt") << false;
        QTest::newRow("mailto with copies")
            << QStringLiteral("mailto:team@example.org?bcc=spy@example.net") << false;
        // Everything before the @ is the user name; the host is evil.example, not the bank.example
        // a reader sees first.
        QTest::newRow("https with user name")
            << QStringLiteral("https://bank.example@evil.example/login") << false;
        QTest::newRow("https with password") << QStringLiteral("https://user:pw@example.org/") << false;
    }

    void onlyWebAndMailAddressesOpen() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        FakeUrlOpener opener;
        // Must be set before open is called. Qt Test fails the row if the warning never comes, so
        // a silent refusal does not pass.
        if (!opens)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused to open")));
        QCOMPARE(opener.open(QUrl(address)), opens);
        QCOMPARE(opener.opened.size(), opens ? 1 : 0);
    }
};

TOLVANE_TEST_MAIN(UrlOpenerTest)
#include "tst_url_opener.moc"
