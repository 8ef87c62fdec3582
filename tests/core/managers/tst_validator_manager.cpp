/*
 * Checks the form validator by putting a schema in place, registering inputs with a text getter
 * and a message sink, and validating them by name. The schema is shared by the whole process, and
 * presets are expanded while an input is registered, so each test sets its schema before it
 * registers anything. validate() then reads the current text, returns the failing rule in its
 * result and passes the message to the sink. One large table covers the single rules; the other
 * tests cover presets, pages, owners and the shipped configuration.
 */
#include "core/managers/validator_manager.h"
#include "core/utils/asset_loader.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <memory>

using TestSupport::run;

namespace {
// One call of a message sink, with the fields in the order of the sink's arguments.
struct Message {
    QString title;
    QString text;
    int durationMs = 0;
    QString type;
};

// Puts a single descriptor at the path t.x. A descriptor that is itself a list stays one element,
// so ["min_length", 3] becomes [["min_length", 3]] and is not read as two rules.
QJsonObject schemaWith(const QJsonValue& descriptor) {
    return QJsonObject{
        {"screens",
         QJsonObject{{"t", QJsonObject{{"x", QJsonObject{{"validators", QJsonArray{descriptor}}}}}}}}};
}

// A JSON document has an array or an object at its root here, so a bare "required" or 7 is wrapped
// in brackets for parsing and then taken out again.
QJsonValue parse(const QByteArray& json) {
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}
} // namespace

class ValidatorManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first, while the process has no configuration yet.
    void loadsTheShippedConfiguration() {
        run(ValidatorManager::loadSchema(AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS))));
        ValidatorManager vm;
        // An input whose path has no rules passes, so an empty password that fails shows that
        // rules were found at login.password.
        vm.registerWidget([] { return QString(); }, QStringLiteral("login-password-le"),
                          QStringLiteral("login"), {}, QStringLiteral("login.password"));
        QCOMPARE(vm.validate(QStringLiteral("login-password-le")).isValid, false);
    }

    // Qt Test calls this after each test function and each data row. Without it the schema set by
    // one test would still apply in the next.
    void cleanup() { ValidatorManager::setSchema(ValidatorManager::defaultSchema()); }

    // One descriptor, one value: passes, or fails with the message, type and duration.
    void rules_data() {
        // Unless a descriptor overrides it, the rows expect 4500 ms for a rule's error, 3500 ms
        // for a warning and 3000 ms for a descriptor that cannot be used.
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: passes
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("duration");
        auto ok = [](const char* name, const char* d, const QString& v) {
            QTest::newRow(name) << QByteArray(d) << v << QString() << QString() << 0;
        };
        auto bad = [](const char* name, const char* d, const QString& v, const QString& m, const char* t,
                      int ms) {
            QTest::newRow(name) << QByteArray(d) << v << m << QString::fromLatin1(t) << ms;
        };
        // Two spaces count as empty, since the text is trimmed before this check.
        bad("required empty", "\"required\"", "  ", "This field is required.", "error", 4500);
        ok("required", "\"required\"", " a ");
        bad("min_length", "[\"min_length\", 3]", "ab", "Minimum length is 3.", "warning", 3500);
        // Length is taken from the text as typed: "a  " has three characters and passes, while
        // trimmed it would have one and fail.
        ok("min_length untrimmed", "[\"min_length\", 3]", "a  ");
        // A number given as text is converted, whereas a value such as true counts as 0, so that
        // even an empty text is long enough.
        bad("min_length text param", "[\"min_length\", \"4\"]", "abc", "Minimum length is 4.", "warning",
            3500);
        ok("min_length odd param is 0", "[\"min_length\", true]", "");
        bad("max_length", "[\"max_length\", 2]", "abc", "Maximum length is 2.", "warning", 3500);
        ok("max_length default", "\"max_length\"", QString(500, QLatin1Char('x')));
        // The four bytes are one emoji, which takes two UTF-16 units and so just fits the limit of
        // 2.
        ok("max_length counts UTF-16", "[\"max_length\", 2]", QString::fromUtf8("\xF0\x9F\x98\x80"));
        bad("is_int", "\"is_int\"", "1.5", "Must be an integer.", "error", 4500);
        ok("is_int signed", "\"is_int\"", " -12 ");
        // The text is trimmed before it is read as a number, so " 11 " is compared as 11 and goes
        // over 10.
        bad("int_range over", "{\"name\":\"int_range\",\"param\":{\"min\":1,\"max\":10}}", " 11 ",
            "Maximum is 10.", "error", 4500);
        bad("int_range under", "{\"name\":\"int_range\",\"param\":{\"min\":1,\"max\":10}}", "0",
            "Minimum is 1.", "error", 4500);
        bad("int_range plain max", "[\"int_range\", 5]", "6", "Maximum is 5.", "error", 4500);
        // A plain number sets the maximum alone. No minimum applies, so -100 passes.
        ok("int_range plain max low", "[\"int_range\", 5]", "-100");
        // Empty text gets its own message, so it has to be caught before the text is parsed as an
        // integer.
        bad("int_range empty", "[\"int_range\", 5]", " ", "Value is required.", "error", 4500);
        bad("int_range not int", "[\"int_range\", 5]", "x", "Must be an integer.", "error", 4500);
        ok("time hour", "\"time_hms\"", "7");
        ok("time hh:mm", "\"time_hms\"", "07:30");
        ok("time hh:mm:ss", "\"time_hms\"", "12:30:15");
        // Hours end at 23, minutes and seconds at 59. A part that is a number but out of range
        // gets a range message; a part that is not a number gets the format message.
        bad("time hour 24", "\"time_hms\"", "24:00", "Hour must be 0–23.", "error", 4500);
        bad("time minutes 60", "\"time_hms\"", "12:60", "Minutes/seconds must be 0–59.", "error", 4500);
        bad("time seconds 60", "\"time_hms\"", "12:00:60", "Minutes/seconds must be 0–59.", "error", 4500);
        bad("time not number", "\"time_hms\"", "12:aa", "Invalid time format (use HH or HH:MM or HH:MM:SS).",
            "error", 4500);
        bad("time empty", "\"time_hms\"", "", "Value is required.", "error", 4500);
        ok("time empty allowed", "{\"name\":\"time_hms\",\"param\":{\"allow_empty\":true}}", " ");
        // A text parameter is split at the commas and its parts are trimmed, as is the value, so "
        // medium " matches. In a real list the number 2 matches the text "2".
        ok("in_list text", "[\"in_list\", \"low, medium,high\"]", " medium ");
        ok("in_list list", "[\"in_list\", [\"a\", 2]]", "2");
        // The message joins the trimmed choices evenly, although the parameter has a space after
        // just one of its commas.
        bad("in_list miss", "[\"in_list\", \"low, medium,high\"]", "top",
            "Value must be one of: low, medium, high.", "warning", 3500);
        bad("email empty", "\"email\"", " ", "Please enter an email.", "error", 4500);
        bad("email bad", "\"email\"", "a@b", "Enter a valid email address.", "error", 4500);
        ok("email", "\"email\"", " a@b.c ");
        // Two characters are below the minimum of 3 for a username, and without an @ the text is
        // no email either. Either form is enough to pass, as the next rows show.
        bad("identifier short", "\"identifier\"", "ab",
            "Enter a valid email or username (3–30 chars, letters/numbers/_).", "error", 4500);
        ok("identifier name", "\"identifier\"", "abc");
        ok("identifier email", "\"identifier\"", "x@y.org");
        bad("identifier empty", "\"identifier\"", "", "Please enter your email or username.", "error", 4500);
        // A carriage return alone already counts as a line break.
        bad("single_line", "\"single_line\"", "a\rb", "Must be a single line (no line breaks).", "error",
            4500);
        ok("single_line ok", "\"single_line\"", "a b");
        bad("control char", "\"no_control_chars\"", QStringLiteral("a\x01"),
            "Contains invalid control characters.", "warning", 3500);
        // allow_newline lifts the ban for line breaks but not for other control characters such as
        // the tab.
        bad("newline allowed tab not", "{\"name\":\"no_control_chars\",\"param\":{\"allow_newline\":true}}",
            "a\tb", "Contains invalid control characters.", "warning", 3500);
        ok("newline allowed", "{\"name\":\"no_control_chars\",\"param\":{\"allow_newline\":true}}", "a\nb");
        // The two bytes are a no-break space, which counts as a space too. The literal is split
        // because a following b would be read as one more hex digit of the escape.
        bad("no_spaces", "\"no_spaces\"",
            QString::fromUtf8("a\xC2\xA0"
                              "b"),
            "Must not contain spaces.", "warning", 3500);
        ok("no_spaces ok", "\"no_spaces\"", "ab");
        // The pattern is searched for within the text, so "b+" finds "bb" in "abbc". A rule for
        // the whole text needs ^ and $.
        ok("regex found anywhere", "[\"regex\", \"b+\"]", "abbc");
        // By default Perl-style patterns let $ match before a final line break as well. Here it
        // must match at the very end, so the trailing line break makes the text fail.
        bad("regex dollar is the very end", "[\"regex\", \"^ab$\"]", "ab\n",
            "Value does not match required pattern.", "warning", 3500);
        bad("regex dot stops at line break", "[\"regex\", \"^a.b\"]", "a\nb",
            "Value does not match required pattern.", "warning", 3500);
        // The bytes are U+FEFF, which ECMAScript counts as white space for \s. The four
        // backslashes become two in the JSON and one in the pattern.
        ok("regex \\s is ECMAScript's", "[\"regex\", \"^a\\\\sb$\"]",
           QString::fromUtf8("a\xEF\xBB\xBF"
                             "b"));
        ok("regex case sensitive class", "[\"regex\", \"^[a-z]+$\"]", "abc");
        bad("regex case sensitive", "[\"regex\", \"^[a-z]+$\"]", "aBc",
            "Value does not match required pattern.", "warning", 3500);
        // A pattern that does not compile fails the input with a warning; nothing is thrown.
        bad("regex invalid", "[\"regex\", \"(\"]", "x", "Invalid regex pattern.", "warning", 3500);
        bad("unknown rule", "\"shout\"", "x", "Unknown validator: shout", "error", 3000);
        bad("bad descriptor", "[]", "x", "Invalid validator descriptor", "error", 3000);
        bad("number descriptor", "7", "x", "Invalid validator descriptor", "error", 3000);
        // Message, duration and type each replace the rule's default, and a duration given as text
        // is converted: "5000" becomes 5000.
        bad("overrides",
            "{\"name\":\"min_length\",\"param\":3,\"message\":\"Too "
            "short\",\"duration\":\"5000\",\"type\":\"error\"}",
            "ab", "Too short", "error", 5000);
        // An object in second place may carry the parameter and overrides together. What it leaves
        // out keeps its default, here the message and the type.
        bad("list overrides", "[\"min_length\", {\"param\": 3, \"duration\": 1200}]", "ab",
            "Minimum length is 3.", "warning", 1200);
        // An empty override does not bring back the rule's own message; a general one is shown
        // instead.
        bad("empty message", "{\"name\":\"required\",\"message\":\"\"}", "", "Invalid value.", "error", 4500);
        ok("ref names the rule", "{\"ref\":\"required\"}", "x");
    }
    void rules() {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, type);
        QFETCH(int, duration);
        // Has to come before registerWidget(), which looks up the path t.x in the schema.
        ValidatorManager::setSchema(schemaWith(parse(descriptor)));
        ValidatorManager vm;
        QList<Message> seen;
        vm.registerWidget([value] { return value; }, QStringLiteral("in"), QStringLiteral("p"),
                          [&seen](const QString& t, const QString& m, int ms, const QString& ty) {
                              seen << Message{t, m, ms, ty};
                          },
                          QStringLiteral("t.x"));
        const ValidationResult r = vm.validate(QStringLiteral("in"));
        QCOMPARE(r.isValid, message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(seen.isEmpty());
            // A pass leaves the optional fields unset, so a caller can tell it from a failure with
            // an empty message.
            QVERIFY(!r.message && !r.name && r.errors.isEmpty());
            return;
        }
        QCOMPARE(r.message, std::optional<QString>(message));
        QCOMPARE(r.messageType, std::optional<QString>(type));
        QCOMPARE(r.name, std::optional<QString>(QStringLiteral("in")));
        QCOMPARE(seen.size(), 1);
        // This schema gives the input no display_name, so the title falls back to the name it was
        // registered under.
        QCOMPARE(seen[0].title, QStringLiteral("in"));
        QCOMPARE(seen[0].text, message);
        QCOMPARE(seen[0].durationMs, duration);
        QCOMPARE(seen[0].type, type);
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(r.errors[0].toObject().value(QStringLiteral("message_type")).toString(), type);
    }

    // Each failing text breaks just one rule: "a b" breaks no_spaces from the preset, and the
    // empty text breaks required from the input's own list. Together the two calls show that both
    // sources are applied.
    void presetsComeFirstAndExpand() {
        ValidatorManager::setSchema(QJsonDocument::fromJson(R"({
            "presets": {
              "ns": {"validators": ["no_spaces"]},
              "both": {"validators": [{"preset": "ns"}, {"preset": "ns"}, "required"]}
            },
            "screens": {"f": {
              "a": {"preset": "ns", "validators": ["required"], "display_name": "Field A"},
              "b": {"validators": [{"preset": "both"}, {"nothing": 1}]}
            }}})")
                                        .object());
        ValidatorManager vm;
        QString value = QStringLiteral("a b");
        QStringList titles;
        // The getter refers to the variable, so changing value between two validate() calls is
        // enough; the input need not be registered again.
        vm.registerWidget([&value] { return value; }, QStringLiteral("a"), QStringLiteral("p"),
                          [&titles](const QString& t, const QString&, int, const QString&) { titles << t; },
                          QStringLiteral("f.a"));
        ValidationResult r = vm.validate(QStringLiteral("a"));
        QCOMPARE(r.validator, std::optional<QString>(QStringLiteral("no_spaces")));
        QCOMPARE(titles, QStringList{QStringLiteral("Field A")});
        value = QString();
        QCOMPARE(vm.validate(QStringLiteral("a")).validator,
                 std::optional<QString>(QStringLiteral("required")));

        // Siblings may share a preset; an object without a rule name is dropped.
        vm.registerWidget([] { return QString(); }, QStringLiteral("b"), QStringLiteral("p"), {},
                          QStringLiteral("f.b"));
        // The preset "both" expands to no_spaces, no_spaces, required. The empty text passes the
        // first two and fails the third. The repeated "ns" is no cycle, because a cycle needs a
        // preset inside its own expansion.
        QCOMPARE(vm.validate(QStringLiteral("b")).validator,
                 std::optional<QString>(QStringLiteral("required")));
    }

    void brokenPresetsFailRegistration_data() {
        QTest::addColumn<QByteArray>("presets");
        QTest::addColumn<QString>("error");
        QTest::newRow("self") << QByteArray(R"({"p": {"validators": [{"preset": "p"}]}})")
                              << "Circular preset: p";
        // Expansion goes from p to q and back to p, and the error names the preset that is met
        // again.
        QTest::newRow("through another")
            << QByteArray(
                   R"({"p": {"validators": [{"preset": "q"}]}, "q": {"validators": [{"preset": "p"}]}})")
            << "Circular preset: p";
        QTest::newRow("missing") << QByteArray(R"({"p": {"validators": [{"preset": "zz"}]}})")
                                 << "Preset not found: zz";
    }
    void brokenPresetsFailRegistration() {
        QFETCH(QByteArray, presets);
        QFETCH(QString, error);
        QJsonObject schema{
            {"presets", QJsonDocument::fromJson(presets).object()},
            {"screens",
             QJsonObject{{"f", QJsonObject{{"x", QJsonObject{{"preset", "p"}}},
                                           {"ok", QJsonObject{{"validators", QJsonArray{"required"}}}}}}}}};
        ValidatorManager::setSchema(schema);
        ValidatorManager vm;
        // Registers x once with a working rule, so that the failing attempt below has an entry
        // under the same name that it could damage.
        vm.registerWidget([] { return QString(); }, QStringLiteral("x"), QStringLiteral("p"), {},
                          QStringLiteral("f.ok"));
        try {
            // The error comes while registering, not at the first validate(). A cycle that went
            // unnoticed would expand without end.
            vm.registerWidget([] { return QString(); }, QStringLiteral("x"), QStringLiteral("p"), {},
                              QStringLiteral("f.x"));
            QFAIL("registered");
        } catch (const ValidationError& e) {
            QCOMPARE(e.message(), error);
        }
        // The earlier registration stays.
        QCOMPARE(vm.validate(QStringLiteral("x")).validator,
                 std::optional<QString>(QStringLiteral("required")));
    }

    void inputsWithoutNodePassAndUnknownInputsFail() {
        ValidatorManager vm;
        bool called = false;
        vm.registerWidget([] { return QString(); }, QStringLiteral("x"), QStringLiteral("p"),
                          [&called](const QString&, const QString&, int, const QString&) { called = true; },
                          QStringLiteral("no.such.path"));
        // Without a node there are no rules, so even the empty text passes and the sink stays
        // silent.
        QVERIFY(vm.validate(QStringLiteral("x")).isValid);
        QVERIFY(!called);
        vm.removeInput(QStringLiteral("x"));
        try {
            // Unlike an input without rules, a name that is not registered is an error, so a
            // misspelt or removed input cannot pass as valid.
            vm.validate(QStringLiteral("x"));
            QFAIL("validated");
        } catch (const ValidationError& e) {
            QCOMPARE(e.message(), QStringLiteral("Input not registered: x"));
        }
    }

    void lastSinkOfAPageGetsAllMessages() {
        ValidatorManager::setSchema(schemaWith(QJsonValue(QStringLiteral("required"))));
        ValidatorManager vm;
        QStringList first;
        QStringList second;
        vm.registerWidget([] { return QString(); }, QStringLiteral("a"), QStringLiteral("page"),
                          [&first](const QString& t, const QString&, int, const QString&) { first << t; },
                          QStringLiteral("t.x"));
        // The sink belongs to the page, not to the input. This second registration on the same
        // page replaces the first sink, so the message for a goes to the second list as well.
        vm.registerWidget([] { return QString(); }, QStringLiteral("b"), QStringLiteral("page"),
                          [&second](const QString& t, const QString&, int, const QString&) { second << t; },
                          QStringLiteral("t.x"));
        vm.validate(QStringLiteral("a"));
        vm.validate(QStringLiteral("b"));
        QVERIFY(first.isEmpty());
        QCOMPARE(second, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Two forms on screen with the same input (a sign-in page over another): each validates its
    // own field and tells its own sink. When the upper one goes, nothing of it is called again and
    // the lower one is the newest again; when that goes too, the input is not registered.
    void registrationsLastAsLongAsTheirOwner() {
        // Both forms use the same name, page and path, so the owner object is the one thing that
        // keeps them apart.
        ValidatorManager::setSchema(schemaWith(QJsonValue(QStringLiteral("required"))));
        ValidatorManager vm;
        auto lower = std::make_unique<QObject>();
        auto upper = std::make_unique<QObject>();
        QString lowerText = QStringLiteral("typed");
        int upperReads = 0;
        QStringList toLower;
        QStringList toUpper;
        const auto sinkInto = [](QStringList& into) {
            return [&into](const QString& title, const QString&, int, const QString&) { into << title; };
        };
        vm.registerWidget(
            lower.get(), [&lowerText] { return lowerText; }, QStringLiteral("x"), QStringLiteral("page"),
            sinkInto(toLower), QStringLiteral("t.x"));
        vm.registerWidget(
            upper.get(), [&upperReads] { return QString::number(upperReads++).left(0); }, QStringLiteral("x"),
            QStringLiteral("page"), sinkInto(toUpper), QStringLiteral("t.x"));
        QVERIFY(vm.validate(QStringLiteral("x"), lower.get()).isValid);
        QVERIFY(!vm.validate(QStringLiteral("x"), upper.get()).isValid);
        // Without an owner the newest registration answers, which is the upper one. That makes two
        // messages for it and, although the page is the same, none for the lower one.
        QVERIFY(!vm.validate(QStringLiteral("x")).isValid);
        QCOMPARE(toUpper.size(), 2);
        QVERIFY(toLower.isEmpty());

        // Destroying the owner ends its registration; removeInput() is not called. The read count
        // taken here proves later that the upper getter was not used again.
        upper.reset();
        const int readsBefore = upperReads;
        QVERIFY(vm.validate(QStringLiteral("x")).isValid);
        // The lower field has passed so far and sent no message. Clearing its text makes it fail,
        // which shows that its own sink still works after the upper form has gone.
        lowerText.clear();
        QVERIFY(!vm.validate(QStringLiteral("x"), lower.get()).isValid);
        QCOMPARE(upperReads, readsBefore);
        QCOMPARE(toUpper.size(), 2);
        QCOMPARE(toLower, QStringList{QStringLiteral("x")});

        lower.reset();
        QVERIFY_THROWS_EXCEPTION(ValidationError, vm.validate(QStringLiteral("x")));
    }

    // Each row is a path in the shipped file, a text and whether it passes. Plain C strings in a
    // row are stored as QString, which matches the columns.
    void shippedRulesCoverTheForms_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("login id email") << "login.identifier"
                                        << "a@b.test" << true;
        QTest::newRow("login id name") << "login.identifier"
                                       << "al" << false;
        QTest::newRow("login password") << "login.password"
                                        << "" << false;
        QTest::newRow("signup email") << "signup.email"
                                      << "not an email" << false;
        QTest::newRow("signup username") << "signup.username"
                                         << "good_name" << true;
        QTest::newRow("signup username bad") << "signup.username"
                                             << "bad name" << false;
        QTest::newRow("signup password short") << "signup.password"
                                               << "short" << false;
        QTest::newRow("signup password") << "signup.password"
                                         << "long enough" << true;
        QTest::newRow("forgot") << "forgot_password.email"
                                << "a@b.test" << true;
        // The note title may be empty but must stay on one line, while the summary title below
        // must not be empty.
        QTest::newRow("note title may be empty") << "note.title"
                                                 << "" << true;
        QTest::newRow("note title one line") << "note.title"
                                             << "a\nb" << false;
        QTest::newRow("summary title") << "summary.title"
                                       << "" << false;
        QTest::newRow("timeline title") << "timeline.title"
                                        << "Plan" << true;
        QTest::newRow("timing title") << "timing.title" << QString(201, QLatin1Char('x')) << false;
    }
    void shippedRulesCoverTheForms() {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        // loadSchema reads only once per process: read the shipped file directly.
        QFile f(QStringLiteral(TOLVANE_SOURCE_ASSETS "/config/validators.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        ValidatorManager::setSchema(QJsonDocument::fromJson(f.readAll()).object());
        ValidatorManager vm;
        // No sink is given because the verdict alone is compared; the wording of messages is left
        // to the rules table.
        vm.registerWidget([value] { return value; }, QStringLiteral("in"), QStringLiteral("p"), {}, path);
        QCOMPARE(vm.validate(QStringLiteral("in")).isValid, valid);
    }
};

TOLVANE_TEST_MAIN(ValidatorManagerTest)
#include "tst_validator_manager.moc"
