/*
 * Checks how a server's device list becomes AccountDeviceSession values and how this device's own
 * session is found among them. Single objects go through fromJson, while whole answers go through
 * parseResponse as a status and raw JSON bytes built by the two helpers. A bad status, body or
 * entry must surface as DeviceLoadError. A parsed list then feeds currentSessionId, which matches
 * by id and not by position.
 */
#include "features/settings/models/device_session.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Builds a session that parses, so a test can spoil one field and know that this field caused the
// failure.
QJsonObject session(const QString& id, const QString& lastActive) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("device_name"), QStringLiteral("Laptop ") + id},
            {QStringLiteral("platform"), QStringLiteral("linux")},
            {QStringLiteral("last_active"), lastActive},
            {QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00Z")}};
}

QByteArray body(const QJsonArray& list) {
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}
} // namespace

class DeviceSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The number 42 becomes text, and a missing id becomes the text "null" instead of failing. A
    // missing name or platform gets a fixed word, while other optional fields stay empty.
    void readsASessionWithItsDefaults() {
        const AccountDeviceSession s = AccountDeviceSession::fromJson(
            {{QStringLiteral("id"), 42},
             {QStringLiteral("last_active"), QStringLiteral("2025-03-07T10:00:00.123456Z")},
             {QStringLiteral("created_at"), QStringLiteral("2025-03-01T08:00:00+01:00")}});
        QCOMPARE(s.id, QStringLiteral("42"));
        QCOMPARE(s.deviceName, QStringLiteral("Unknown Device"));
        QCOMPARE(s.platform, QStringLiteral("unknown"));
        QVERIFY(!s.osVersion && !s.ipAddress);
        // The fraction .123456 is cut to 123 milliseconds, the finest step QDateTime holds.
        QCOMPARE(s.lastActive.toUTC(), QDateTime(QDate(2025, 3, 7), QTime(10, 0, 0, 123), Qt::UTC));
        QCOMPARE(AccountDeviceSession::fromJson(
                     {{QStringLiteral("last_active"), QStringLiteral("2025-03-07T10:00:00Z")},
                      {QStringLiteral("created_at"), QStringLiteral("2025-03-07T10:00:00Z")}})
                     .id,
                 QStringLiteral("null"));
    }

    // An Undefined value tells the test to remove the key; other values replace the good one.
    void aBadSessionFailsTheWholeList_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("created_at missing")
            << QStringLiteral("created_at") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("last_active unreadable")
            << QStringLiteral("last_active") << QJsonValue(QStringLiteral("soon"));
        QTest::newRow("name not text") << QStringLiteral("device_name") << QJsonValue(7);
        QTest::newRow("model not text") << QStringLiteral("model") << QJsonValue(true);
        QTest::newRow("is_active not a truth value")
            << QStringLiteral("is_active") << QJsonValue(QStringLiteral("yes"));
        QTest::newRow("is_trusted not a truth value") << QStringLiteral("is_trusted") << QJsonValue(1);
    }

    void aBadSessionFailsTheWholeList() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject bad = session(QStringLiteral("b"), QStringLiteral("2025-03-07T10:00:00Z"));
        if (value.isUndefined())
            bad.remove(key);
        else
            bad.insert(key, value);
        // The good session comes first, so a parser that merely skipped the bad one would return
        // one session and fail here.
        const QJsonArray list{session(QStringLiteral("a"), QStringLiteral("2025-03-07T10:00:00Z")), bad};
        QVERIFY_THROWS_EXCEPTION(DeviceLoadError, DeviceSessions::parseResponse(200, body(list)));
    }

    void failedAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message");
        // The body is a valid empty list, so only the status can cause this failure.
        QTest::newRow("server error")
            << 500 << QByteArray("[]") << QStringLiteral("Exception: Failed to load devices: 500");
        QTest::newRow("not a list") << 200 << QByteArray("{}")
                                    << QStringLiteral("The server's answer is not a list of devices.");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>")
                                  << QStringLiteral("The server's answer cannot be read");
    }

    void failedAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        try {
            DeviceSessions::parseResponse(status, payload);
            QFAIL("no failure");
        } catch (const DeviceLoadError& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    void currentIsThisDevicesSessionNeverTheNewest() {
        // The older session is sent first, yet "new" must lead the result, as the list is ordered
        // by last_active, newest first. Asking for "old" must still give "old", which a lookup
        // that took the first entry would get wrong.
        const QList<AccountDeviceSession> sessions = DeviceSessions::parseResponse(
            200, body({session(QStringLiteral("old"), QStringLiteral("2025-03-01T10:00:00Z")),
                       session(QStringLiteral("new"), QStringLiteral("2025-03-07T10:00:00Z"))}));
        QCOMPARE(sessions.constFirst().id, QStringLiteral("new"));
        QCOMPARE(DeviceSessions::currentSessionId(sessions, QStringLiteral("old")), QStringLiteral("old"));
        QCOMPARE(DeviceSessions::currentSessionId(sessions, std::nullopt), std::nullopt);
        QCOMPARE(DeviceSessions::currentSessionId(sessions, QStringLiteral("gone")), std::nullopt);
        QCOMPARE(DeviceSessions::currentSessionId(sessions, QString()), std::nullopt);
    }
};

TOLVANE_TEST_MAIN(DeviceSessionTest)
#include "tst_device_session.moc"
