/*
 * Checks the translated texts by each route to them: accessor methods, lookup by key name, and the
 * compiled tables. A lookup yields a variant that is empty for an unknown name, a QString for a
 * fixed text or a TextBuilder for a text with parameters, and the tests hold these answers against
 * the accessors. The compiled tables are compared with the shipped JSON, while data-driven tests
 * pin the filled-in wording and the plural form for given counts. Tests that cover several
 * languages loop over allLanguages(), which builds new objects on each call, so no object passes
 * from one test to another.
 */
#include "app_locale_printer.h"
#include "core/utils/app_version.h"
#include "i18n/translations.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <stdexcept>

namespace {
// An unknown key and a builder both become a null string, which QCOMPARE treats as equal to an
// empty one. Tests that must tell "no such key" from a text therefore ask the variant itself for
// std::monostate.
QString textOf(const TextLookupResult& result) {
    return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
}

// English is the base class itself and the other six are held through it, so the tests can treat
// all seven alike. The order is the same on each call, which
// twoObjectsOfOneLanguageGiveEqualTexts() relies on when it pairs objects by index.
std::vector<std::unique_ptr<Translations>> allLanguages() {
    std::vector<std::unique_ptr<Translations>> all;
    all.push_back(std::make_unique<Translations>());
    all.push_back(std::make_unique<TranslationsAr>());
    all.push_back(std::make_unique<TranslationsDe>());
    all.push_back(std::make_unique<TranslationsEs>());
    all.push_back(std::make_unique<TranslationsFa>());
    all.push_back(std::make_unique<TranslationsPt>());
    all.push_back(std::make_unique<TranslationsZh>());
    return all;
}
} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookupByNameFindsKeysExactly() {
        const Translations en;
        QCOMPARE(textOf(en[u"settings"]), QStringLiteral("Settings"));
        // Names are case-sensitive: "Settings" is the English text of the key but not its name. An
        // empty or unknown name gives the empty variant, not an error.
        QVERIFY(std::holds_alternative<std::monostate>(en[u"Settings"]));
        QVERIFY(std::holds_alternative<std::monostate>(en[u""]));
        QVERIFY(std::holds_alternative<std::monostate>(en[u"noSuchKey"]));
        // The key is named `delete`, a C++ keyword, so the accessor has to carry a trailing
        // underscore while the lookup uses the plain name.
        QCOMPARE(textOf(en[u"delete"]), en.delete_());
        QCOMPARE(en.locale(), AppLocale::en);
    }

    void everyLanguageAnswersEveryKeyAsItsAccessorDoes() {
        for (const auto& texts : allLanguages()) {
            QCOMPARE(textOf((*texts)[u"appTitle"]), texts->appTitle());
            QCOMPARE(textOf((*texts)[u"settings"]), texts->settings());
            // The object from meta() is a second route to the same lookup and has to give the same
            // text.
            QCOMPARE(textOf(texts->meta()(u"settings")), texts->settings());
            QVERIFY(std::holds_alternative<std::monostate>((*texts)[u"Settings"]));
            QVERIFY(std::holds_alternative<std::monostate>((*texts)[u""]));
            // Walks the full key list, so a language that fails to answer even one key is caught
            // and the failure prints that key's name.
            for (int i = 0; i < kTextKeyCount; ++i) {
                const auto result = (*texts)[kTextKeys[i].name];
                QVERIFY2(!std::holds_alternative<std::monostate>(result),
                         qPrintable(kTextKeys[i].name.toString()));
                // The parameter count decides the kind of answer: appTitle, with none, must be a
                // QString, and minutesAgo, with one, must be a TextBuilder. Code that calls
                // std::get on a lookup depends on this.
                QCOMPARE(std::holds_alternative<TextBuilder>(result), kTextKeys[i].parameterCount > 0);
            }
        }
        // The loop only shows that lookup and accessor agree, which a language answering in
        // English both ways would also do. This check shows that Spanish really has its own text.
        const TranslationsEs es;
        QCOMPARE(textOf(es[u"settings"]), es.settings());
        QVERIFY(es.settings() != Translations().settings());
    }

    // The compiled tables hold every text of the shipped tables exactly, each key in its place
    // with its parameters, the plural forms each under its category.
    void theCompiledTablesHoldTheShippedTexts() {
        // English has to stay first, because the loop takes the first table it reads as the
        // English reference for the parameter check.
        const std::pair<const char*, const TextTable*> languages[] = {
            {"en", &kTextsEn}, {"ar", &kTextsAr}, {"de", &kTextsDe}, {"es", &kTextsEs},
            {"fa", &kTextsFa}, {"pt", &kTextsPt}, {"zh", &kTextsZh}};
        // The position of each name must equal the numeric value of its PluralCategory, since the
        // loop below casts the index to that type.
        const char* categories[] = {"zero", "one", "two", "few", "many", "other"};
        QJsonObject english;
        for (const auto& [code, table] : languages) {
            QFile file(QStringLiteral(TOLVANE_TEXT_TABLES "/%1.json").arg(QLatin1String(code)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject shipped = QJsonDocument::fromJson(file.readAll()).object();
            if (english.isEmpty())
                english = shipped;
            // Equal size together with the lookup of each key below means that both sides hold the
            // same set of keys, with none left over in the JSON.
            QCOMPARE(shipped.size(), kTextKeyCount);
            for (int i = 0; i < kTextKeyCount; ++i) {
                // The same index is used for the key list and for the compiled table, so a table
                // whose texts are shifted by one place fails here.
                const TextKeyInfo key = kTextKeys[i];
                const QJsonValue value = shipped.value(key.name.toString());
                // Names language and key in a failure, for example "de: settings"; the test stops
                // at the first mismatch.
                const QString where = QStringLiteral("%1: %2").arg(QLatin1String(code), key.name);
                QVERIFY2(!value.isUndefined(), qPrintable(where));
                // A JSON object stands for a counted text and a plain string for any other, and
                // the key list must agree in each language.
                QCOMPARE(key.plural, value.isObject());
                if (value.isObject()) {
                    for (int c = 0; c < 6; ++c) {
                        const QJsonObject forms = value.toObject();
                        const QString own = forms.value(QLatin1String(categories[c])).toString();
                        // A category the language does not write falls back to its `other` form.
                        // English writes `one` and `other`, so zero, two, few and many must all
                        // give the text of `other`.
                        const QString expected =
                            own.isEmpty() ? forms.value(QStringLiteral("other")).toString() : own;
                        QVERIFY2(pluralForm((*table)[i], PluralCategory(c)) == expected, qPrintable(where));
                    }
                } else if (!value.toString().contains(QStringLiteral("@TOLVANE_"))) {
                    QVERIFY2((*table)[i] == value.toString(), qPrintable(where));
                }
                // Reads the character just past the end of the entry. The compiled texts must be
                // stored with a closing null, which the length does not count.
                QVERIFY((*table)[i].data()[(*table)[i].size()] == u'\0');
                const QJsonValue inEnglish = english.value(key.name.toString());
                // For a counted text the `other` form is searched, since some forms may leave the
                // number out. A parameter named count must then appear there as {count}.
                const QString englishText = inEnglish.isObject()
                                                ? inEnglish[QStringLiteral("other")].toString()
                                                : inEnglish.toString();
                for (int p = 0; p < key.parameterCount; ++p) {
                    const QString placeholder = QStringLiteral("{%1}").arg(key.parameters[p].name);
                    // Ties the parameter names in the key list to the English placeholders. The
                    // other languages are not searched here; the generator's own checks compare
                    // their parameters with English.
                    QVERIFY2(englishText.contains(placeholder), qPrintable(where));
                }
            }
        }
    }

    // The settings list shows this text as the running version, so it names the version the
    // build reports to the update check and to device registration.
    void versionTextNamesTheBuildVersion() {
        // The version is written out here, so raising the build version means changing this line
        // and the version text of each language.
        QCOMPARE(appVersion(), QStringLiteral("2.5.0"));
        QCOMPARE(Translations().version(), QStringLiteral("Version ") + appVersion());
        for (const auto& texts : allLanguages()) {
            QString digits;
            for (const QChar c : texts->version()) {
                // isDigit() accepts the decimal digits of any script and digitValue() turns them
                // into 0 to 9, so an Arabic or Persian version text can be compared with the ASCII
                // one.
                if (c.isDigit())
                    digits += QChar(u'0' + c.digitValue());
                else if (c == u'.' && !digits.isEmpty())
                    digits += c;
            }
            QCOMPARE(digits, appVersion());
        }
    }

    // The word is four letters, the non-joiner U+200C and three more letters: 8 in all, with the
    // non-joiner at index 4. It is invisible, so an edit could lose it unnoticed. The size is
    // checked first, so that at(4) stays within the string.
    void persianWordsKeepTheirZeroWidthNonJoiners() {
        const QString timer = TranslationsFa().timer();
        QCOMPARE(timer.size(), 8);
        QCOMPARE(timer.at(4), QChar(0x200C));
    }

    void twoObjectsOfOneLanguageGiveEqualTexts() {
        const auto first = allLanguages();
        const auto second = allLanguages();
        for (size_t l = 0; l < first.size(); ++l) {
            for (int i = 0; i < kTextKeyCount; ++i) {
                const auto a = (*first[l])[kTextKeys[i].name];
                const auto b = (*second[l])[kTextKeys[i].name];
                // Builders are skipped, as there is no text to compare until they get arguments.
                if (std::holds_alternative<QString>(a))
                    QCOMPARE(std::get<QString>(a), std::get<QString>(b));
            }
        }
    }

    // The texts are built here, while the rows are set up, and the test function only compares
    // them. Some rows expect the same wording because separate keys share it, such as pdfSavedTo
    // and noteEditorPdfSaved.
    void englishMethodsFillTheirParameters_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const Translations en;
        QTest::newRow("deleteWorkspaceConfirm")
            << en.deleteWorkspaceConfirm(QStringLiteral("Work"))
            << QString::fromUtf8("Are you sure you want to delete \"Work\"? This cannot be undone.");
        QTest::newRow("exportFailed")
            << en.exportFailed(QStringLiteral("disk full")) << QString::fromUtf8("Export failed: disk full");
        QTest::newRow("importFailed")
            << en.importFailed(QStringLiteral("disk full")) << QString::fromUtf8("Import failed: disk full");
        QTest::newRow("pageSaveError") << en.pageSaveError(QStringLiteral("disk full"))
                                       << QString::fromUtf8("Error saving page: disk full");
        QTest::newRow("confirmDeletePage") << en.confirmDeletePage(QStringLiteral("Plan"))
                                           << QString::fromUtf8("Are you sure you want to delete \"Plan\"?");
        QTest::newRow("eventSaveError") << en.eventSaveError(QStringLiteral("disk full"))
                                        << QString::fromUtf8("Error saving event: disk full");
        QTest::newRow("confirmDeleteEvent") << en.confirmDeleteEvent(QStringLiteral("Plan"))
                                            << QString::fromUtf8("Are you sure you want to delete \"Plan\"?");
        QTest::newRow("confirmDeleteAlarm") << en.confirmDeleteAlarm(QStringLiteral("Plan"))
                                            << QString::fromUtf8("Are you sure you want to delete \"Plan\"?");
        QTest::newRow("alarmSaveError") << en.alarmSaveError(QStringLiteral("disk full"))
                                        << QString::fromUtf8("Error saving alarm: disk full");
        QTest::newRow("failedToRevokeDevice") << en.failedToRevokeDevice(QStringLiteral("disk full"))
                                              << QString::fromUtf8("Failed to revoke device: disk full");
        QTest::newRow("downloadUpdateLabel")
            << en.downloadUpdateLabel(QStringLiteral("2.6.0")) << QString::fromUtf8("Download 2.6.0");
        QTest::newRow("invitationSent") << en.invitationSent(QStringLiteral("ana@example.com"))
                                        << QString::fromUtf8("Invitation sent to ana@example.com");
        QTest::newRow("failedToUpdateBan") << en.failedToUpdateBan(QStringLiteral("disk full"))
                                           << QString::fromUtf8("Failed to update ban: disk full");
        QTest::newRow("roleUpdated") << en.roleUpdated(QStringLiteral("admin"))
                                     << QString::fromUtf8("Role updated to admin");
        QTest::newRow("failedToUpdateRole") << en.failedToUpdateRole(QStringLiteral("disk full"))
                                            << QString::fromUtf8("Failed to update role: disk full");
        QTest::newRow("failedToRemoveMember") << en.failedToRemoveMember(QStringLiteral("disk full"))
                                              << QString::fromUtf8("Failed to remove member: disk full");
        // The path is only text to insert: no file is opened, and the PDF and Markdown rows use
        // the same one whatever its ending.
        QTest::newRow("htmlSavedTo") << en.htmlSavedTo(QStringLiteral("/tmp/a.html"))
                                     << QString::fromUtf8("HTML saved to: /tmp/a.html");
        QTest::newRow("pdfSavedTo") << en.pdfSavedTo(QStringLiteral("/tmp/a.html"))
                                    << QString::fromUtf8("PDF saved to: /tmp/a.html");
        QTest::newRow("markdownSavedTo") << en.markdownSavedTo(QStringLiteral("/tmp/a.html"))
                                         << QString::fromUtf8("Markdown saved to: /tmp/a.html");
        QTest::newRow("failedToSave")
            << en.failedToSave(QStringLiteral("disk full")) << QString::fromUtf8("Failed to save: disk full");
        QTest::newRow("failedToAddGoal") << en.failedToAddGoal(QStringLiteral("disk full"))
                                         << QString::fromUtf8("Failed to add goal: disk full");
        QTest::newRow("updateDownload")
            << en.updateDownload(QStringLiteral("2.6.0")) << QString::fromUtf8("Download 2.6.0");
        QTest::newRow("memberScreenRoleUpdated") << en.memberScreenRoleUpdated(QStringLiteral("admin"))
                                                 << QString::fromUtf8("Role updated to admin");
        QTest::newRow("noteEditorHtmlSaved") << en.noteEditorHtmlSaved(QStringLiteral("/tmp/a.html"))
                                             << QString::fromUtf8("HTML saved to: /tmp/a.html");
        QTest::newRow("noteEditorPdfSaved") << en.noteEditorPdfSaved(QStringLiteral("/tmp/a.html"))
                                            << QString::fromUtf8("PDF saved to: /tmp/a.html");
        QTest::newRow("noteEditorMarkdownSaved") << en.noteEditorMarkdownSaved(QStringLiteral("/tmp/a.html"))
                                                 << QString::fromUtf8("Markdown saved to: /tmp/a.html");
        QTest::newRow("noteEditorFailedToSave") << en.noteEditorFailedToSave(QStringLiteral("disk full"))
                                                << QString::fromUtf8("Failed to save: disk full");
        QTest::newRow("goalAddFailed") << en.goalAddFailed(QStringLiteral("disk full"))
                                       << QString::fromUtf8("Failed to add goal: disk full");
        QTest::newRow("goalSaveFailed") << en.goalSaveFailed(QStringLiteral("disk full"))
                                        << QString::fromUtf8("Failed to save: disk full");
        QTest::newRow("timingSaveFailed") << en.timingSaveFailed(QStringLiteral("disk full"))
                                          << QString::fromUtf8("Failed to save: disk full");
        QTest::newRow("summarySaveFailed") << en.summarySaveFailed(QStringLiteral("disk full"))
                                           << QString::fromUtf8("Failed to save: disk full");
        QTest::newRow("timelineSaveFailed") << en.timelineSaveFailed(QStringLiteral("disk full"))
                                            << QString::fromUtf8("Failed to save: disk full");
        QTest::newRow("deviceRevokeFailed") << en.deviceRevokeFailed(QStringLiteral("disk full"))
                                            << QString::fromUtf8("Failed to revoke device: disk full");
        QTest::newRow("lastUpdatedLabel")
            << en.lastUpdatedLabel(QStringLiteral("10:42")) << QString::fromUtf8("Last updated: 10:42");
        QTest::newRow("minutesAgo") << en.minutesAgo(5) << QString::fromUtf8("5m ago");
        QTest::newRow("hoursAgo") << en.hoursAgo(1) << QString::fromUtf8("1h ago");
        QTest::newRow("daysAgo") << en.daysAgo(3) << QString::fromUtf8("3d ago");
        // Day, month and year come in this order. The three values differ, so swapped parameters
        // would show.
        QTest::newRow("dateFormatShort") << en.dateFormatShort(7, 3, 2024) << QString::fromUtf8("7/3/2024");
        QTest::newRow("workspaceNotFoundError") << en.workspaceNotFoundError(QStringLiteral("ws_1"))
                                                << QString::fromUtf8("Workspace not found: ws_1");
        QTest::newRow("reminderNotification")
            << en.reminderNotification(QStringLiteral("Plan")) << QString::fromUtf8("Reminder: Plan");
        QTest::newRow("eventStartsIn")
            << en.eventStartsIn(5) << QString::fromUtf8("Event starts in 5 minutes");
        // The completed count comes first, then the total; 2 and 9 differ so that a swap would
        // change the text.
        QTest::newRow("completedOutOfTotal")
            << en.completedOutOfTotal(2, 9) << QString::fromUtf8("2 completed out of 9 total goals");
        QTest::newRow("daysAgoShort") << en.daysAgoShort(3) << QString::fromUtf8("3d ago");
        QTest::newRow("lastDays") << en.lastDays(7) << QString::fromUtf8("Last 7 days");
    }

    void englishMethodsFillTheirParameters() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void fillingInsertsValuesUnchanged_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const Translations en;
        // Filled-in text is not searched for placeholders again. Otherwise a page that a user
        // names {title} could change the message.
        QTest::newRow("a value holding a placeholder stays literal")
            << en.confirmDeletePage(QStringLiteral("{title}"))
            << QStringLiteral("Are you sure you want to delete \"{title}\"?");
        // Quotes in a value are neither escaped nor doubled, so the result is meant for display
        // and not for parsing.
        QTest::newRow("a quote inside the name")
            << en.deleteWorkspaceConfirm(QStringLiteral("a\"b"))
            << QStringLiteral("Are you sure you want to delete \"a\"b\"? This cannot be undone.");
        QTest::newRow("empty name") << en.deleteWorkspaceConfirm(QString())
                                    << QStringLiteral(
                                           "Are you sure you want to delete \"\"? This cannot be undone.");
        // The blank before the placeholder belongs to the text, so an empty value leaves it at the
        // end.
        QTest::newRow("empty error keeps the blank")
            << en.exportFailed(QString()) << QStringLiteral("Export failed: ");
        QTest::newRow("empty e-mail keeps the blank")
            << en.invitationSent(QString()) << QStringLiteral("Invitation sent to ");
        QTest::newRow("blanks are not trimmed")
            << en.exportFailed(QStringLiteral(" x ")) << QStringLiteral("Export failed:  x ");
        QTest::newRow("no leading zeros") << en.dateFormatShort(7, 3, 2024) << QStringLiteral("7/3/2024");
        QTest::newRow("zero and zero")
            << en.completedOutOfTotal(0, 0) << QStringLiteral("0 completed out of 0 total goals");
        QTest::newRow("negative number") << en.minutesAgo(-5) << QStringLiteral("-5m ago");
        // Numbers go in as plain digits: 1234567 gets no thousands separators.
        QTest::newRow("no grouping") << en.lastDays(1234567) << QStringLiteral("Last 1234567 days");
        // Only texts stored with plural forms react to the count. This one is a plain text with a
        // number in it, so 1 still reads "minutes".
        QTest::newRow("no plural rule") << en.eventStartsIn(1) << QStringLiteral("Event starts in 1 minutes");
        const TranslationsAr ar;
        // The Arabic table writes its fixed numbers in Arabic digits, but values filled in stay
        // ASCII.
        QTest::newRow("ASCII digits in Arabic")
            << ar.dateFormatShort(7, 3, 2025) << QStringLiteral("7/3/2025");
    }

    void fillingInsertsValuesUnchanged() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void lookedUpBuilderMatchesTheMethod() {
        const Translations en;
        const auto result = en[u"minutesAgo"];
        QVERIFY(std::holds_alternative<TextBuilder>(result));
        // `build` refers into `result`, so `result` must stay alive as long as it is used. The
        // builders below are taken from temporary variants and are therefore held by value.
        const TextBuilder& build = std::get<TextBuilder>(result);
        // Arguments are given by parameter name, not by position as in the accessor. Both must
        // give the same text, and the next line pins what that text is.
        QCOMPARE(build({{QStringLiteral("minutes"), 5}}), en.minutesAgo(5));
        QCOMPARE(build({{QStringLiteral("minutes"), 5}}), QStringLiteral("5m ago"));
        const auto date = std::get<TextBuilder>(en[u"dateFormatShort"]);
        QCOMPARE(
            date({{QStringLiteral("day"), 7}, {QStringLiteral("month"), 3}, {QStringLiteral("year"), 2024}}),
            QStringLiteral("7/3/2024"));
        const TranslationsDe de;
        const auto workspace = std::get<TextBuilder>(de[u"workspaceNotFoundError"]);
        // A builder takes strings as well as numbers; the kind has to fit the parameter.
        QCOMPARE(workspace({{QStringLiteral("id"), QStringLiteral("ws_1")}}),
                 de.workspaceNotFoundError(QStringLiteral("ws_1")));
        // Numbers are ASCII digits in every language, never the locale's own digits.
        QVERIFY(TranslationsFa().minutesAgo(45).contains(QStringLiteral("45")));
        QVERIFY(TranslationsAr().lastDays(12).contains(QStringLiteral("12")));
    }

    // Counted texts take the form of the language's plural rule: Arabic has six, Spanish and
    // Portuguese three (millions say "de"), Portuguese and Persian count zero as one, Chinese one.
    void countsTakeTheLanguagesPluralForm_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // QTest requires each value to have exactly its column's type, so the qint64 parameter
        // turns plain literals such as 0 into the right one. The locale is passed as an int to
        // match its column.
        const auto row = [](const char* name, AppLocale locale, qint64 count, const QString& text) {
            QTest::newRow(name) << int(locale) << count << text;
        };
        row("en 0", AppLocale::en, 0, QStringLiteral("0 words"));
        row("en 1", AppLocale::en, 1, QStringLiteral("1 word"));
        row("en 2", AppLocale::en, 2, QStringLiteral("2 words"));
        row("de 1", AppLocale::de, 1, QStringLiteral("1 Wort"));
        // The last digit does not matter in German: 21 takes the plural, unlike 1.
        row("de 21", AppLocale::de, 21, QStringLiteral("21 Wörter"));
        row("ar 0", AppLocale::ar, 0, QStringLiteral("لا كلمات"));
        row("ar 1", AppLocale::ar, 1, QStringLiteral("كلمة واحدة"));
        row("ar 2", AppLocale::ar, 2, QStringLiteral("كلمتان"));
        // From 3 on, Arabic goes by the last two digits: 3 to 10 take `few` and 11 to 99 take
        // `many`.
        row("ar 3", AppLocale::ar, 3, QStringLiteral("3 كلمات"));
        row("ar 10", AppLocale::ar, 10, QStringLiteral("10 كلمات"));
        row("ar 11", AppLocale::ar, 11, QStringLiteral("11 كلمة"));
        row("ar 99", AppLocale::ar, 99, QStringLiteral("99 كلمة"));
        row("ar 100", AppLocale::ar, 100, QStringLiteral("100 كلمة"));
        // 102 ends in 02 and takes `other`, since only 2 itself has the dual form. 103 ends in 03
        // and goes back to `few`, and 111 ends in 11 and takes `many`.
        row("ar 102", AppLocale::ar, 102, QStringLiteral("102 كلمة"));
        row("ar 103", AppLocale::ar, 103, QStringLiteral("103 كلمات"));
        row("ar 111", AppLocale::ar, 111, QStringLiteral("111 كلمة"));
        row("es 0", AppLocale::es, 0, QStringLiteral("0 palabras"));
        row("es 1", AppLocale::es, 1, QStringLiteral("1 palabra"));
        // Only whole millions take the form with "de"; 1000001 is already back to the ordinary
        // plural.
        row("es 1000000", AppLocale::es, 1000000, QStringLiteral("1000000 de palabras"));
        row("es 1000001", AppLocale::es, 1000001, QStringLiteral("1000001 palabras"));
        // Zero takes the singular in Portuguese, while Spanish above has "0 palabras".
        row("pt 0", AppLocale::pt, 0, QStringLiteral("0 palavra"));
        row("pt 1", AppLocale::pt, 1, QStringLiteral("1 palavra"));
        row("pt 2", AppLocale::pt, 2, QStringLiteral("2 palavras"));
        row("pt 2000000", AppLocale::pt, 2000000, QStringLiteral("2000000 de palavras"));
        row("fa 0", AppLocale::fa, 0, QStringLiteral("0 کلمه"));
        row("fa 5", AppLocale::fa, 5, QStringLiteral("5 کلمه"));
        // Chinese has the same wording for 1 and 7, as it has no separate singular.
        row("zh 1", AppLocale::zh, 1, QStringLiteral("1 个词"));
        row("zh 7", AppLocale::zh, 7, QStringLiteral("7 个词"));
    }

    void countsTakeTheLanguagesPluralForm() {
        QFETCH(int, language);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        for (const auto& texts : allLanguages()) {
            // A row must name a locale that allLanguages() builds, because the comparison takes
            // place only in the pass for that language.
            if (int(texts->locale()) != language)
                continue;
            QCOMPARE(texts->wordCount(count), text);
            // A lookup by name picks the same form.
            const auto build = std::get<TextBuilder>((*texts)[u"wordCount"]);
            QCOMPARE(build({{QStringLiteral("count"), count}}), text);
        }
    }

    void builderRefusesMissingOrUnknownArguments() {
        // The Translations object is a temporary and is gone once this statement ends, so the
        // builder has to work without the object it came from.
        const auto build = std::get<TextBuilder>(Translations()[u"completedOutOfTotal"]);
        // `total` is missing. The builder throws instead of returning a text with an unfilled
        // placeholder.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, build({{QStringLiteral("completed"), 1}}));
        // Both required arguments are present, so the unknown name `x` alone causes the refusal.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, build({{QStringLiteral("completed"), 1},
                                                               {QStringLiteral("total"), 2},
                                                               {QStringLiteral("x"), 3}}));
        // The names are right, but `completed` is a number parameter and gets a string, so the
        // kind of each value is checked as well.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            build({{QStringLiteral("completed"), QStringLiteral("one")}, {QStringLiteral("total"), 2}}));
    }
};

// As in the other test file, the moc output has to come after the class because the class is
// defined in a .cpp file.
TOLVANE_TEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
