/*
 * Checks the rules that turn update answers into an UpdateState and into what the user sees.
 * applyAnswer takes the previous state and a JSON answer and returns a new state, so the first
 * test feeds each result into the next call to show what is carried over. The other tests call
 * separate functions of UpdateRules with plain values: the release notes' style sheet, date and
 * time texts, and the check made on a download address.
 */
#include "core/utils/css_rgba.h"
#include "core/utils/material_scheme.h"
#include "features/settings/models/update_state.h"
#include "support/test_main.h"

class UpdateStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersMapToStates() {
        const UpdateState initial;
        // Nothing is known before the first answer, so a loading state must not count as up to
        // date.
        QVERIFY(initial.isLoading && !initial.isUpToDate());

        const UpdateState upToDate =
            UpdateRules::applyAnswer(initial, {{QStringLiteral("update_available"), false}});
        QVERIFY(upToDate.isUpToDate());
        QVERIFY(!upToDate.downloadUrl);

        const UpdateState available = UpdateRules::applyAnswer(
            upToDate, {{QStringLiteral("update_available"), true},
                       {QStringLiteral("latest_version"), QStringLiteral("2.6.0")},
                       {QStringLiteral("release_notes_html"), QStringLiteral("<p>New</p>")}});
        // The answer has no download address, yet the update is still offered; downloadUrl just
        // stays empty.
        QVERIFY(available.updateAvailable && !available.isUpToDate());
        QCOMPARE(available.latestVersion, QStringLiteral("2.6.0"));
        QVERIFY(!available.downloadUrl);

        // A later answer without the version keeps the one of the first answer.
        const UpdateState again =
            UpdateRules::applyAnswer(available, {{QStringLiteral("update_available"), true}});
        QCOMPARE(again.latestVersion, QStringLiteral("2.6.0"));
        QCOMPARE(again.releaseNotesHtml, QStringLiteral("<p>New</p>"));

        // An "error" key wins over update fields; the next good answer clears it.
        const UpdateState failed = UpdateRules::applyAnswer(
            again, {{QStringLiteral("update_available"), true},
                    {QStringLiteral("latest_version"), QStringLiteral("9.9.9")},
                    {QStringLiteral("error"), QStringLiteral("Server returned 503")}});
        QCOMPARE(failed.error, QStringLiteral("Server returned 503"));
        // The failed answer named 9.9.9, but the state keeps 2.6.0, so an error leaves the last
        // known version in place.
        QCOMPARE(failed.latestVersion, QStringLiteral("2.6.0"));
        QVERIFY(!failed.isLoading);
        // Even an empty answer counts as a good one here: it has no "error" key, so the old error
        // goes.
        QVERIFY(!UpdateRules::applyAnswer(failed, {}).error);

        // The refresh state: loading, error cleared, everything else kept.
        const UpdateState refreshing = failed.copyWith({.isLoading = true});
        QVERIFY(refreshing.isLoading && !refreshing.error);
        QCOMPARE(refreshing.latestVersion, QStringLiteral("2.6.0"));
    }

    // The server's flag is not trusted alone: only a version newer than the running one is offered.
    void onlyANewerVersionIsOffered_data() {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("offered");
        QTest::newRow("older") << "1.0.0"
                               << "2.5.0" << false;
        QTest::newRow("same") << "2.5.0"
                              << "2.5.0" << false;
        // A missing part does not make the versions differ: 2.5 against 2.5.0 is no update.
        QTest::newRow("same, fewer parts") << "2.5"
                                           << "2.5.0" << false;
        QTest::newRow("newer patch") << "2.5.1"
                                     << "2.5.0" << true;
        // The second parts are compared as 10 and 9, so 2.10.0 is newer than 2.9.3. As text, "1"
        // sorts before "9" and the answer would be reversed, which the next row checks from the
        // other side.
        QTest::newRow("newer, compared as numbers") << "2.10.0"
                                                    << "2.9.3" << true;
        QTest::newRow("older, compared as numbers") << "2.9.3"
                                                    << "2.10.0" << false;
        // Text that cannot be read as a version gives no offer and no exception, although the
        // server's flag is true.
        QTest::newRow("not a version") << "latest"
                                       << "2.5.0" << false;
    }
    void onlyANewerVersionIsOffered() {
        QFETCH(QString, latest);
        QFETCH(QString, running);
        QFETCH(bool, offered);
        const UpdateState state = UpdateRules::applyAnswer(
            UpdateState(),
            {{QStringLiteral("update_available"), true}, {QStringLiteral("latest_version"), latest}},
            running);
        QCOMPARE(state.updateAvailable, offered);
    }

    // A field of the wrong type throws instead of being read as missing. The number 2 is not
    // accepted as a version, nor the text "yes" as a flag.
    void fieldsOfTheWrongTypeFail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("update_available")
            << QStringLiteral("update_available") << QJsonValue(QStringLiteral("yes"));
        QTest::newRow("latest_version") << QStringLiteral("latest_version") << QJsonValue(2);
        QTest::newRow("download_url") << QStringLiteral("download_url") << QJsonValue(true);
    }

    void fieldsOfTheWrongTypeFail() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 UpdateRules::applyAnswer(UpdateState(), {{key, value}}));
    }

    void releaseNotesStyleSheet() {
        // On a dark page, where the text and the links' blue read as they are.
        const QString css =
            UpdateRules::releaseNotesStyleSheet(QColor(240, 240, 240), QColor(0x1C, 0x0C, 0x5B));
        QVERIFY(css.contains(
            QLatin1String("body { color: rgba(240, 240, 240, 1.00); font-family: sans-serif; }")));
        for (const char* element : {"p", "li", "div", "h1", "h6"})
            QVERIFY(
                css.contains(QLatin1String(element) + QLatin1String(" { color: rgba(240, 240, 240, 1.00);")));
        QVERIFY(css.contains(QLatin1String("a { color: #2196F3; text-decoration: none; }")));
        // On a light page the blue deepens as far as it must to read.
        const QString light = UpdateRules::releaseNotesStyleSheet(QColor(20, 20, 20), QColor(Qt::white));
        // Takes the seven characters after the link rule's opening, a "#RRGGBB" value, so the
        // contrast is measured on the colour actually written into the sheet.
        const QColor link(light.section(QStringLiteral("a { color: "), 1).left(7));
        // 4.5 is the WCAG AA minimum contrast for normal text.
        QVERIFY2(contrastRatio(link, Qt::white) >= 4.5, qPrintable(light));
        QColor faint(10, 20, 30);
        faint.setAlphaF(0.5f);
        // Alpha is written as a fraction with two decimals, while the channels stay in the range 0
        // to 255.
        QCOMPARE(cssRgba(faint), QStringLiteral("rgba(10, 20, 30, 0.50)"));
    }

    void textForms_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // Day comes before month and neither is padded, so 2025-03-07 reads 7/3/2025.
        QTest::newRow("date") << QStringLiteral("2025-03-07") << QStringLiteral("7/3/2025");
        // Converting this moment to local time would show 6 March anywhere west of Greenwich.
        QTest::newRow("UTC midnight keeps its day")
            << QStringLiteral("2025-03-07T00:00:00Z") << QStringLiteral("7/3/2025");
        // Text that is not a date is passed through unchanged, so the user still sees what the
        // server sent.
        QTest::newRow("not a date") << QStringLiteral("next spring") << QStringLiteral("next spring");
    }

    void textForms() {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QCOMPARE(UpdateRules::formatDate(input), shown);
    }

    void onlyHttpsDownloadsOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://tolvane.app/download/2.6.0") << true;
        QTest::newRow("http") << QStringLiteral("http://tolvane.app/download/") << false;
        QTest::newRow("file") << QStringLiteral("file:///tmp/setup.exe") << false;
        QTest::newRow("UNC") << QStringLiteral("\\\\server\\share\\setup.exe") << false;
        // The scheme alone is not enough: three slashes leave the host empty, and the address is
        // refused.
        QTest::newRow("no host") << QStringLiteral("https:///setup.exe") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    }

    void onlyHttpsDownloadsOpen() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(UpdateRules::isOpenableDownloadUrl(address), opens);
    }

    void formatTime() {
        // Hour and minute are both padded to two digits, so 7 and 5 give 07:05.
        QCOMPARE(UpdateRules::formatTime(QDateTime(QDate(2025, 1, 2), QTime(7, 5))), QStringLiteral("07:05"));
    }
};

TOLVANE_TEST_MAIN(UpdateStateTest)
#include "tst_update_state.moc"
