#include "i18n/translations.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace {
std::unique_ptr<Translations> textsOf(const QString& code) {
    if (code == u"ar")
        return std::make_unique<TranslationsAr>();
    if (code == u"de")
        return std::make_unique<TranslationsDe>();
    if (code == u"es")
        return std::make_unique<TranslationsEs>();
    if (code == u"fa")
        return std::make_unique<TranslationsFa>();
    if (code == u"pt")
        return std::make_unique<TranslationsPt>();
    if (code == u"zh")
        return std::make_unique<TranslationsZh>();
    return std::make_unique<Translations>();
}

// A plain key's text, or a parametrised key's template: text parameters are filled with their own
// "{name}" (the single-pass filling leaves it as it is), integer ones with a marker number that is
// turned back into "{name}".
QString storedText(const Translations& texts, const QString& key) {
    const auto result = texts[key];
    if (const auto* text = std::get_if<QString>(&result))
        return *text;
    if (const auto* build = std::get_if<TextBuilder>(&result)) {
        const TextKeyInfo& info = kTextKeys[static_cast<int>(build->key())];
        QVariantMap arguments;
        for (int p = 0; p < info.parameterCount; ++p) {
            const TextParameter& parameter = info.parameters[p];
            arguments[parameter.name.toString()] = parameter.integer
                                                       ? QVariant(900000 + p)
                                                       : QVariant(QStringLiteral("{%1}").arg(parameter.name));
        }
        QString filled = (*build)(arguments);
        for (int p = 0; p < info.parameterCount; ++p) {
            if (info.parameters[p].integer)
                filled.replace(QString::number(900000 + p),
                               QStringLiteral("{%1}").arg(info.parameters[p].name));
        }
        return filled;
    }
    return QString();
}
} // namespace

// Every text that the product's wording fixes stands in the tables exactly as quoted.
class QuotedTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyQuotedTextStandsVerbatim_data() {
        QTest::addColumn<QString>("code");
        for (const char* code : {"en", "ar", "de", "es", "fa", "pt", "zh"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    void everyQuotedTextStandsVerbatim() {
        QFETCH(QString, code);
        QFile file(QStringLiteral(TOLVANE_QUOTED_TEXTS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject quoted =
            QJsonDocument::fromJson(file.readAll()).object()[u"texts"].toObject()[code].toObject();
        QVERIFY(!quoted.isEmpty());
        const auto texts = textsOf(code);
        // Persian words carry zero-width non-joiners that the quotations do not show.
        const bool ignoreJoiners = code == u"fa";
        int compared = 0;
        for (auto it = quoted.begin(); it != quoted.end(); ++it) {
            if (it->isNull())
                continue; // described, not quoted: deployment values and the placeholder name
            QString expected = it->toString();
            if (it.key() == u"shareMessage")
                expected += QStringLiteral(" " TOLVANE_WEBSITE_URL);
            QString actual = storedText(*texts, it.key());
            if (ignoreJoiners)
                actual.remove(QChar(0x200C));
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("%1.%2: %3 != %4").arg(code, it.key(), actual, expected)));
            ++compared;
        }
        QVERIFY(compared > 100);
    }
};

TOLVANE_TEST_MAIN(QuotedTextsTest)
#include "tst_quoted_texts.moc"
