/*
 * Supplies JSON texts to try a reader on, and the reference reading to compare it with.
 * underTheRule takes a text only if QJsonDocument parses it and the scan in breaksRfc8259 then
 * finds nothing that RFC 8259 forbids. hostileTexts is a fixed list of named edge cases, while
 * mutations derives damaged variants of a given text from a generator with a fixed seed. Neither
 * says whether a text is valid; that answer comes from underTheRule.
 */
#include "support/json_corpus.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// Brackets around the inner text: nested(2) gives [[1]]. Containers written around the call add to
// the depth, so an object holding nested(1023) is 1024 levels deep, and so is nested(1020) inside
// the four levels of a workspace's notes.
QByteArray nested(int depth, const QByteArray& inner = "1") {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a text the whole-document parse takes breaks a rule of RFC 8259 that the parse does not
// keep: a control character unescaped in a text, an escape JSON does not have, a number without
// digits before its point or after it.
bool breaksRfc8259(const QByteArray& text) {
    // Each part follows the number grammar: a single 0 or digits not starting with 0, then a point
    // only with digits after it, then an exponent only with digits. So -12.5e-3 matches, while 01,
    // 1. and .5 do not. Static, so it is compiled once for the many texts.
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    bool inText = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inText) {
            if (c == '"') {
                inText = false;
            } else if (c == '\\') {
                if (i + 1 >= text.size() || !QByteArrayView("\"\\/bfnrtu").contains(text.at(i + 1)))
                    return true;
                ++i;
            } else if (uchar(c) < 0x20) {
                // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
                // negative there and pass for a control character. 0x7F is let through, as RFC
                // 8259 allows it unescaped.
                return true;
            }
        } else if (c == '"') {
            inText = true;
        } else if (c == '-' || c == '.' || isDigit(c)) {
            // Takes the whole run of characters a number can hold, valid or not, and lets the
            // pattern judge it in one piece. A run starts at a point too, so that .5 is seen, but
            // not at an e, which also occurs in true and false.
            qsizetype end = i;
            while (end < text.size() &&
                   (QByteArrayView("-+.eE").contains(text.at(end)) || isDigit(text.at(end))))
                ++end;
            if (!number.match(QString::fromLatin1(text.mid(i, end - i))).hasMatch())
                return true;
            // The loop's own step then lands on the first character after the number. Without the
            // jump the tail would be judged as a number of its own, and 105 refused for its 05.
            i = end - 1;
        }
    }
    return false;
}
} // namespace

namespace JsonCorpus {

std::optional<QJsonDocument> underTheRule(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // The parse's error is tested first: the scan only tracks texts and numbers, not brackets,
    // commas or literals, so it means something only for a text that the parse took.
    if (error.error != QJsonParseError::NoError || breaksRfc8259(text))
        return std::nullopt;
    return doc;
}

// The number cases sit at the edges of a double: 1.8e308 is just too large, and 3e-324 still
// rounds up to the smallest value above zero, while 2e-324 rounds down to zero.
// 9223372036854775808 is one more than a qint64 holds. A 1 with 2000 zeros and e-2000 is simply 1,
// though its digits alone would overflow.
QList<QPair<const char*, QByteArray>> hostileTexts() {
    // Texts with a NUL inside are given their length, because a QByteArray made from a plain
    // literal ends at the first NUL. The no-break space case is split into two literals, since
    // \xA0 followed directly by 1 would be read as one longer hex escape.
    return {
        // Values stepped over are checked as much as those taken.
        {"broken list under an unknown key", R"({"junk":[1,,2 tru ],"records":{}})"},
        {"broken list of an unknown kind", R"({"records":{"gizmos":[1,,2]}})"},
        {"broken list replaced by a later key", R"({"records":{"notes":[{,}],"notes":[]}})"},
        {"a later key replaces an earlier one", R"({"a":[1],"b":2,"a":{"c":3}})"},
        {"raw byte-order mark opening a key", "{\"\xEF\xBB\xBFrecords\":{},\"a\":\"\xEF\xBB\xBFx\"}"},
        {"raw byte-order mark inside a text", "[\"a\xEF\xBB\xBF\"]"},
        {"byte-order mark before the document", "\xEF\xBB\xBF{\"a\":1}"},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}"},
        {"byte-order mark after a blank", " \xEF\xBB\xBF{}"},
        {"byte-order mark as a value", "[\xEF\xBB\xBF]"},
        // The nesting counts from the root, whichever value it is in.
        {"deepest nesting taken", "{\"a\":" + nested(1023) + '}'},
        {"one level deeper than taken", "{\"a\":" + nested(1024) + '}'},
        {"deepest nesting beside a value", "[1," + nested(1023) + ']'},
        {"too deep beside a value", "[1," + nested(1024) + ']'},
        {"numbers", "[0,-0,1.5,-12.5e-3,1E+2,1e05,9223372036854775808,1.7976931348623157e308,3e-324]"},
        {"number too large", "[1e400]"},
        {"number too large, negative", "[-1.8e308]"},
        {"number too small", "[1e-400]"},
        {"number rounding to zero", "[2e-324]"},
        {"zero with any exponent", "[0e-400,0.0e999999]"},
        {"point without digits after it", "[1.,0.]"},
        {"point without digits before it", "[.5,-.5]"},
        {"point alone", "[.]"},
        {"minus alone", "[-]"},
        {"exponent without digits", "[1e]"},
        {"exponent sign without digits", "[1e+]"},
        {"two exponents", "[1ee5]"},
        {"leading zero", "[01]"},
        {"leading zero, negative", "[-01]"},
        {"plus sign", "[+1]"},
        {"hexadecimal", "[0x1]"},
        {"infinity", "[Infinity]"},
        {"two points", "[1.5.3]"},
        {"minus after a number", "[1-]"},
        {"many digits", "[1." + QByteArray(5000, '0') + "]"},
        {"many digits, too small", "[0." + QByteArray(400, '0') + "1]"},
        {"many digits, too large", "[" + QByteArray(400, '9') + "]"},
        {"many digits scaled back", "[1" + QByteArray(2000, '0') + "e-2000]"},
        {"long exponent", "[1e" + QByteArray(5000, '0') + "1]"},
        {"literals", "[true,false,null]"},
        {"literal cut short", "[tru]"},
        {"literal run on", "[true1]"},
        {"literal in capitals", "[TRUE]"},
        {"literal too long", "[nulll]"},
        {"control characters in a text", "[\"a\x01\x1F\x7F\"]"},
        {"nul in a text", QByteArray("[\"a\0b\"]", 7)},
        {"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\u00E9\uD83D\uDE00\uD800"])"},
        {"unknown escape", R"(["\x\q"])"},
        {"escape of a control character", "[\"\\\x01\"]"},
        {"escape of a multi-byte character", "[\"\\\xC3\xA9\"]"},
        {"escape of a byte that is not ASCII", "[\"\\\xC3\"]"},
        {"escape of a byte that is not ASCII, in a key", "{\"\\\xFF\":1}"},
        {"raw byte-order mark opening a key beside the plain key", "{\"\xEF\xBB\xBFk\":1,\"k\":2}"},
        {"deepest nesting inside a workspace's notes",
         "{\"workspaces\":[{\"notes\":[" + nested(1020) + "]}]}"},
        {"too deep inside a workspace's notes", "{\"workspaces\":[{\"notes\":[" + nested(1021) + "]}]}"},
        {"text with a tab", "[\"a\tb\"]"},
        {"escape short of four digits", R"(["\u00"])"},
        {"escape with a letter past f", R"(["\u00g9"])"},
        {"overlong UTF-8", "[\"\xC0\xAF\"]"},
        {"overlong three bytes", "[\"\xE0\x80\x80\"]"},
        {"surrogate in UTF-8", "[\"\xED\xA0\x80\"]"},
        {"past U+10FFFF", "[\"\xF4\x90\x80\x80\"]"},
        {"never a UTF-8 byte", "[\"\xFF\"]"},
        {"continuation alone", "[\"\x80\"]"},
        {"UTF-8 cut short", "[\"\xE2\x82\"]"},
        {"four-byte character", "[\"\xF0\x9F\x98\x80\"]"},
        {"non-characters", "[\"\xEF\xBF\xBF\xEF\xB7\x90\"]"},
        {"text not closed", "[\"abc]"},
        {"missing separator", "[1 2]"},
        {"trailing comma in a list", "[1,]"},
        {"trailing comma in an object", R"({"a":1,})"},
        {"leading comma", "[,1]"},
        {"mismatched bracket", "[1}"},
        {"mismatched bracket deep inside", R"({"a":[{"b":[1}]}]})"},
        {"missing colon", R"({"a" 1})"},
        {"key that is not a text", "{1:2}"},
        {"key without a value", R"({"a"})"},
        {"text after the document", "[1]x"},
        {"second document", "{}{}"},
        {"nul after the document", QByteArray("[1] \0", 5)},
        {"blanks around", " \r\n\t[ 1 , 2 ] \n"},
        {"form feed as a blank", "[1\f]"},
        {"vertical tab as a blank", "[\v1]"},
        {"no-break space as a blank", "[\xC2\xA0"
                                      "1]"},
        {"empty", ""},
        {"blanks only", "   "},
        {"a number for a document", "1"},
        {"a text for a document", "\"a\""},
        {"ends inside", R"({"a":[1,2)"},
    };
}

// The seed must not be empty, and must not become so between edits. Only a removal shortens the
// text, by 8 bytes at most, and two can come before the last edit, so a seed of 17 bytes is long
// enough in every case.
QList<QByteArray> mutations(const QByteArray& seed, int count) {
    // Separators, halves of literals and escapes, numbers out of range, broken UTF-8 and whole
    // members. The NUL is built by count, since the literal "\0" would give an empty array. Adding
    // or moving a piece changes the mutations on later runs.
    static const QList<QByteArray> pieces{",",
                                          ":",
                                          "[",
                                          "]",
                                          "{",
                                          "}",
                                          "\"",
                                          "\\",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\f",
                                          "\v",
                                          QByteArray(1, '\0'),
                                          "0",
                                          "01",
                                          "-",
                                          ".",
                                          "e",
                                          "E+",
                                          "1e400",
                                          "1e-400",
                                          "tru",
                                          "nul",
                                          "null",
                                          "true",
                                          "false",
                                          "\\u",
                                          "\\uD83D",
                                          "\\x",
                                          "\xEF\xBB\xBF",
                                          "\xC0\xAF",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          "\xE2\x82",
                                          "\x80",
                                          "\xFF",
                                          "\xC3\xA9",
                                          "\x01",
                                          "\x7F",
                                          "\"records\":",
                                          "\"notes\":[]",
                                          ",\"notes\":null",
                                          "[[[[",
                                          "]]]]"};
    // The fixed seed makes a failing text come back on the next run. Draws are used up in order,
    // so a smaller count gives the first texts of a larger one, while an added or moved draw
    // changes what follows.
    QRandomGenerator random(20240510);
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        // Starts from the seed again each time, so damage does not pile up from one mutation to
        // the next: each has one to three edits.
        QByteArray text = seed;
        for (int edits = 1 + int(random.bounded(3)); edits > 0; --edits) {
            // Counts bytes, not characters, so an edit can split a UTF-8 sequence. The bound is
            // exclusive: insertions go before an existing byte, never after the last.
            const qsizetype at = qsizetype(random.bounded(int(text.size())));
            // One to eight bytes, cut off at the end of the text: at position 97 of 100, a draw of
            // 6 becomes 3. It is drawn even for the edits that do not use it.
            const qsizetype length = qMin<qsizetype>(1 + random.bounded(8), text.size() - at);
            switch (random.bounded(4)) {
            case 0:
                text.replace(at, 1, pieces.at(random.bounded(int(pieces.size()))));
                break;
            case 1:
                text.insert(at, pieces.at(random.bounded(int(pieces.size()))));
                break;
            case 2:
                text.remove(at, length);
                break;
            default:
                // Repeats a stretch right where it stands: "abc" at 1 with length 1 becomes
                // "abbc".
                text.insert(at, text.mid(at, length));
                break;
            }
        }
        // A result may still be valid JSON, for instance after a blank between two values, or even
        // equal the seed.
        out << text;
    }
    return out;
}
} // namespace JsonCorpus
