/*
 * Checks the two ways an address in HTML is resolved without the network: data: addresses are
 * decoded to their bytes, and asset: addresses are reduced to a relative path. Both functions
 * return an optional, and the tables list what must be refused beside what must be taken.
 */
#include "core/utils/html_resources.h"
#include "support/test_main.h"

class HtmlResourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dataAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("base64") << QStringLiteral("data:image/png;base64,aGVsbG8=") << true
                                << QByteArray("hello");
        // The payload begins after the first comma and is decoded only then: %2C turns into a
        // comma of the text, giving "a b,c".
        QTest::newRow("percent-encoded text")
            << QStringLiteral("data:text/plain,a%20b%2Cc") << true << QByteArray("a b,c");
        QTest::newRow("no media type") << QStringLiteral("data:,x") << true << QByteArray("x");
        QTest::newRow("upper-case scheme") << QStringLiteral("DATA:;base64,eA==") << true << QByteArray("x");
        // A payload that is not base64 refuses the whole address instead of giving empty or
        // partial bytes.
        QTest::newRow("broken base64")
            << QStringLiteral("data:image/png;base64,%%%%") << false << QByteArray();
        QTest::newRow("no comma") << QStringLiteral("data:image/png;base64") << false << QByteArray();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false << QByteArray();
        QTest::newRow("relative") << QStringLiteral("image.png") << false << QByteArray();
    }

    void dataAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, decodes);
        QFETCH(QByteArray, payload);
        const std::optional<QByteArray> got = HtmlResources::decodeDataUrl(QUrl(address));
        QCOMPARE(got.has_value(), decodes);
        if (decodes)
            QCOMPARE(*got, payload);
    }

    void assetAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::newRow("icon") << QStringLiteral("asset:icons/ui/icon-zap.svg")
                              << QStringLiteral("icons/ui/icon-zap.svg");
        QTest::newRow("parent folder") << QStringLiteral("asset:../secret.txt") << QString();
        // The dots are written as %2e, so a search for ".." in the raw text would miss them.
        QTest::newRow("encoded parent folder") << QStringLiteral("asset:icons/%2e%2e/%2E%2E/x") << QString();
        QTest::newRow("absolute") << QStringLiteral("asset:/etc/passwd") << QString();
        QTest::newRow("with host") << QStringLiteral("asset://server/share/x.svg") << QString();
        QTest::newRow("back-slash") << QStringLiteral("asset:icons\\..\\x") << QString();
        // Has neither a leading slash nor a parent folder, so the drive letter needs a refusal of
        // its own.
        QTest::newRow("drive letter") << QStringLiteral("asset:C:/Windows/win.ini") << QString();
        QTest::newRow("file") << QStringLiteral("file:///work/assets/icons/x.svg") << QString();
        QTest::newRow("relative") << QStringLiteral("icons/x.svg") << QString();
    }

    void assetAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, path);
        const std::optional<QString> got = HtmlResources::assetPath(QUrl(address));
        // A refused address and an empty path both read as an empty string here, so the refusal
        // rows do not tell the two apart.
        QCOMPARE(got.value_or(QString()), path);
    }
};

TOLVANE_TEST_MAIN(HtmlResourcesTest)
#include "tst_html_resources.moc"
