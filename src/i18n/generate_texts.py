#!/usr/bin/env python3
"""Turns the text tables (tables/<code>.json) into the C++ text classes.

The English table is the reference: it fixes the keys, their order and the parameters of every
parametrised text. Every other table must match it. Any fault found stops the build with one line
per fault, naming the table and the key.

A text that counts something is a JSON object instead of a string: one text per plural category
of the language ("zero", "one", "two", "few", "many", "other", as the Unicode CLDR names them),
exactly the categories that language's rule for whole numbers chooses from. Its count is the
whole-number parameter {count}; the forms "zero", "one" and "two" may leave the number out.

Usage: generate_texts.py --tables DIR --out DIR --website-url URL --web-app-host HOST
       generate_texts.py --tables DIR --check-only
"""

import argparse
import json
import os
import re
import sys

from text_rules import check_language_rules

LANGUAGES = ["en", "ar", "de", "es", "fa", "pt", "zh"]
CLASS_NAMES = {
    "en": "Translations",
    "ar": "TranslationsAr",
    "de": "TranslationsDe",
    "es": "TranslationsEs",
    "fa": "TranslationsFa",
    "pt": "TranslationsPt",
    "zh": "TranslationsZh",
}

# The English table is the reference for every other table, so its own size is pinned here.
ENGLISH_KEY_COUNT = 1044
ENGLISH_PARAMETRISED_COUNT = 107

# Parameters that take whole numbers; every other parameter takes a text.
INTEGER_PARAMETERS = {
    "minutesAgo": {"minutes"},
    "hoursAgo": {"hours"},
    "daysAgo": {"days"},
    "dateFormatShort": {"day", "month", "year"},
    "eventStartsIn": {"minutes"},
    "completedOutOfTotal": {"completed", "total"},
    "daysAgoShort": {"days"},
    "lastDays": {"count"},
    "wordCount": {"count"},
    "twoFactorDigit": {"position", "count"},
    "fieldTooLong": {"limit"},
    "noteTooLong": {"size", "limit"},
    "syncRefusedRecords": {"count"},
    "syncNotTakenRecords": {"count"},
    "syncNotDeleted": {"count"},
    "logoutUnsyncedCount": {"count"},
    "logoutQueuedDeletes": {"count"},
    "recordsAlreadyHere": {"count"},
    "restoredManyWorkspace": {"count"},
    "restoredManyNote": {"count"},
    "restoredManyGoalBook": {"count"},
    "restoredManyGoal": {"count"},
    "restoredManyTimeline": {"count"},
    "restoredManyTiming": {"count"},
    "restoredManySummary": {"count"},
    "restoredManyEvent": {"count"},
    "restoredManyAlarm": {"count"},
    "restoredManyPage": {"count"},
    "restoredManyTheme": {"count"},
    "restoredManyRun": {"count"},
    "restoredManyBreak": {"count"},
    "restoredManyRunTimeline": {"count"},
}

# The plural categories each language's rule for whole numbers chooses from (Unicode CLDR 42).
PLURAL_CATEGORIES = {
    "en": ["one", "other"],
    "ar": ["zero", "one", "two", "few", "many", "other"],
    "de": ["one", "other"],
    "es": ["one", "many", "other"],
    "fa": ["one", "other"],
    "pt": ["one", "many", "other"],
    "zh": ["other"],
}
# The order of the forms in the generated tables; the runtime picks one by its category.
PLURAL_ORDER = ["zero", "one", "two", "few", "many", "other"]
# Forms that may name their number in words instead of with {count}.
PLURAL_WORDED = {"zero", "one", "two"}
PLURAL_SEPARATOR = "\x1f"

# Deployment values are written as markers in the tables and filled in from build settings.
WEBSITE_MARKER = "@TOLVANE_WEBSITE_URL@"
WEB_APP_HOST_MARKER = "@TOLVANE_WEB_APP_HOST@"

# Keys that are C++ keywords get a trailing underscore in their accessor's name.
CPP_KEYWORDS = set(
    """alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
    extern false float for friend goto if import inline int long module mutable namespace new
    noexcept not not_eq nullptr operator or or_eq private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
    switch template this thread_local throw true try typedef typeid typename union unsigned using
    virtual void volatile wchar_t while xor xor_eq signals slots emit foreach forever""".split()
)
# Names the text object itself uses; a key may not take them.
RESERVED_MEMBERS = {"text", "fill", "meta", "locale", "lookup", "keyCount"}

BIDI_CONTROLS = {
    0x061C: "ARABIC LETTER MARK",
    0x200E: "LEFT-TO-RIGHT MARK",
    0x200F: "RIGHT-TO-LEFT MARK",
    0x202A: "LEFT-TO-RIGHT EMBEDDING",
    0x202B: "RIGHT-TO-LEFT EMBEDDING",
    0x202C: "POP DIRECTIONAL FORMATTING",
    0x202D: "LEFT-TO-RIGHT OVERRIDE",
    0x202E: "RIGHT-TO-LEFT OVERRIDE",
    0x2066: "LEFT-TO-RIGHT ISOLATE",
    0x2067: "RIGHT-TO-LEFT ISOLATE",
    0x2068: "FIRST STRONG ISOLATE",
    0x2069: "POP DIRECTIONAL ISOLATE",
}

KEY_PATTERN = re.compile(r"^[a-z][A-Za-z0-9]*$")
PLACEHOLDER = re.compile(r"\{([A-Za-z][A-Za-z0-9]*)\}")


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, lang, key, message):
        where = f"{lang}.json" + (f": {key}" if key else "")
        self.lines.append(f"{where}: {message}")


def load_table(path, lang, faults):
    """Reads one table, keeping its key order and refusing duplicate keys."""

    def pairs_hook(pairs):
        seen = set()
        for key, _ in pairs:
            if key in seen:
                faults.add(lang, key, "key appears twice")
            seen.add(key)
        return pairs

    try:
        with open(path, encoding="utf-8") as f:
            pairs = json.load(f, object_pairs_hook=pairs_hook)
    except (OSError, ValueError) as e:
        faults.add(lang, None, f"cannot be read: {e}")
        return None
    if not isinstance(pairs, list):
        faults.add(lang, None, "is not a JSON object")
        return None
    table = {}
    for key, value in pairs:
        if isinstance(value, list):
            forms = dict(value)
            if not forms or not all(isinstance(v, str) for v in forms.values()):
                faults.add(lang, key, "plural forms must be texts")
                continue
            value = forms
        elif not isinstance(value, str):
            faults.add(lang, key, "text is not a JSON string or an object of plural forms")
            continue
        table.setdefault(key, value)
    return table


def check_plural(lang, key, forms, english_params, faults):
    """The categories of the language's rule, each with the English parameters."""
    wanted = PLURAL_CATEGORIES[lang]
    if sorted(forms) != sorted(wanted):
        faults.add(lang, key, f"plural forms must be exactly {', '.join(wanted)}; has {', '.join(forms)}")
    if "count" not in english_params:
        faults.add(lang, key, "a plural text counts with the {count} parameter")
    for category, text in forms.items():
        names, _ = placeholders(text)
        allowed = english_params
        if category in PLURAL_WORDED and "count" not in names:
            allowed = [n for n in english_params if n != "count"]
        check_text(lang, f"{key}[{category}]", text, allowed, faults)


def rule_view(table, english, lang):
    """Plain texts for the language rules: each plural form under its own name, beside the
    English form of the same category (or English's "other")."""
    texts, reference = {}, {}
    for key, text in table.items():
        if key not in english:
            continue
        if isinstance(text, dict) and isinstance(english[key], dict):
            for category, form in text.items():
                name = f"{key}[{category}]"
                texts[name] = form
                reference[name] = english[key].get(category, english[key].get("other", ""))
        elif isinstance(text, str) and isinstance(english[key], str):
            texts[key] = text
            reference[key] = english[key]
    return texts, reference


def placeholders(text):
    """Parameter names in a text, and whether every brace belongs to a placeholder."""
    names = PLACEHOLDER.findall(text)
    stray = "{" in PLACEHOLDER.sub("", text) or "}" in PLACEHOLDER.sub("", text)
    return names, stray


def check_text(lang, key, text, english_params, faults):
    if text == "":
        faults.add(lang, key, "text is empty")
    for ch in text:
        if ord(ch) in BIDI_CONTROLS:
            faults.add(lang, key, f"holds a bidirectional control character U+{ord(ch):04X} "
                                  f"({BIDI_CONTROLS[ord(ch)]})")
    names, stray = placeholders(text)
    if stray:
        faults.add(lang, key, "holds a brace that is not part of a {parameter}")
    if english_params is not None and sorted(names) != sorted(english_params):
        want = ", ".join("{%s}" % n for n in english_params) or "no parameters"
        got = ", ".join("{%s}" % n for n in names) or "no parameters"
        faults.add(lang, key, f"parameters differ from English: has {got}, English has {want}")
    if key == "webAppUrl":
        if text != WEB_APP_HOST_MARKER:
            faults.add(lang, key, f"must be exactly {WEB_APP_HOST_MARKER} (a build setting)")
    elif key == "shareMessage":
        if not text.endswith(" " + WEBSITE_MARKER) or text.count("@TOLVANE_") != 1:
            faults.add(lang, key, f"must end in a blank and {WEBSITE_MARKER} (a build setting)")
    elif "@TOLVANE_" in text:
        faults.add(lang, key, "holds a build-setting marker outside shareMessage and webAppUrl")


def check_keys(lang, table, english_keys, faults):
    """Missing, extra and reordered keys."""
    english_set = set(english_keys)
    for key in table:
        if key not in english_set:
            faults.add(lang, key, "key is not in the English table")
    for key in english_keys:
        if key not in table:
            faults.add(lang, key, "key is missing")
    present = [k for k in table if k in english_set]
    expected = [k for k in english_keys if k in table]
    if present != expected:
        for i, (got, want) in enumerate(zip(present, expected)):
            if got != want:
                faults.add(lang, got, f"key out of order: position {i + 1} of the present keys "
                                      f"should hold {want}")
                break


def check_all(tables_dir):
    faults = Faults()
    tables = {}
    for lang in LANGUAGES:
        tables[lang] = load_table(os.path.join(tables_dir, f"{lang}.json"), lang, faults)
    english = tables["en"]
    if english is None:
        return faults, None, None, None
    english_keys = list(english)
    english_params = {}
    plural_keys = set()
    for key in english_keys:
        if not KEY_PATTERN.match(key):
            faults.add("en", key, "key is not a lower camel case name")
        if key in RESERVED_MEMBERS:
            faults.add("en", key, "key takes a name the text object uses itself")
        if isinstance(english[key], dict):
            plural_keys.add(key)
            names, _ = placeholders(english[key].get("other", ""))
            english_params[key] = names
            if "count" not in INTEGER_PARAMETERS.get(key, set()):
                faults.add("en", key, "a plural text's {count} must be declared an integer parameter")
            check_plural("en", key, english[key], names, faults)
            continue
        names, _ = placeholders(english[key])
        if len(set(names)) != len(names):
            faults.add("en", key, "a parameter appears twice")
        english_params[key] = names
        check_text("en", key, english[key], None, faults)
    for key, ints in INTEGER_PARAMETERS.items():
        if key not in english or not ints <= set(english_params[key]):
            faults.add("en", key, "integer parameters declared in the generator are not in the text")
    parametrised = sum(1 for names in english_params.values() if names)
    if len(english_keys) != ENGLISH_KEY_COUNT or parametrised != ENGLISH_PARAMETRISED_COUNT:
        faults.add("en", None, f"has {len(english_keys)} keys ({parametrised} parametrised); "
                               f"expected {ENGLISH_KEY_COUNT} ({ENGLISH_PARAMETRISED_COUNT})")

    for lang in LANGUAGES[1:]:
        table = tables[lang]
        if table is None:
            continue
        check_keys(lang, table, english_keys, faults)
        for key, text in table.items():
            if key not in english_params:
                continue
            if isinstance(text, dict) != (key in plural_keys):
                faults.add(lang, key, "plural forms stand exactly where English has them")
            elif isinstance(text, dict):
                check_plural(lang, key, text, english_params[key], faults)
            else:
                check_text(lang, key, text, english_params[key], faults)
        texts, reference = rule_view(table, english, lang)
        check_language_rules(lang, texts, reference, faults)
    return faults, tables, english_keys, english_params


def cpp_string(text):
    """A UTF-16 C++ literal that holds only ASCII source characters."""
    out = []
    for ch in text:
        c = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\x1f":
            out.append("\\037")
        elif ch == "?":
            out.append("\\?")
        elif 0x20 <= c < 0x7F:
            out.append(ch)
        elif c <= 0xFFFF:
            out.append(f"\\u{c:04X}")
        else:
            out.append(f"\\U{c:08X}")
    return 'u"' + "".join(out) + '"'


def accessor_name(key):
    return key + "_" if key in CPP_KEYWORDS else key


def write_file(path, content):
    # An unchanged file keeps its time stamp, so that a changed wording rebuilds only its language's
    # table and not everything that includes the keys or the accessors.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


# The tables hold offsets into one array of characters rather than pointers: pointers in
# constant data are fixed up by the loader at every start, page by page.
KEYS_HEADER_TYPES = """\
// A text's place in its table's characters, which end each text with a null.
struct TextSpan {
    unsigned offset;
    unsigned size;
};

struct TextParameter {
    QStringView name;
    bool integer;
};

struct TextKeyInfo {
    QStringView name;
    int parameterCount;
    TextParameter parameters[3];
    // The text holds one form per plural category, in the order of PluralCategory,
    // separated by U+001F; an empty form takes the "other" form.
    bool plural;
};

struct TextKeyTable {
    struct Entry {
        TextSpan name;
        unsigned char parameterCount;
        bool plural;
        struct {
            TextSpan name;
            bool integer;
        } parameters[3];
    };
    const char16_t* characters;
    const Entry* entries;

    QStringView text(TextSpan span) const { return QStringView(characters + span.offset, span.size); }
    QStringView name(int index) const { return text(entries[index].name); }
    TextKeyInfo operator[](int index) const {
        const Entry& entry = entries[index];
        TextKeyInfo info{text(entry.name), entry.parameterCount, {}, entry.plural};
        for (int p = 0; p < entry.parameterCount; ++p)
            info.parameters[p] = {text(entry.parameters[p].name), entry.parameters[p].integer};
        return info;
    }
};

// One language's texts, in key order.
struct TextTable {
    const char16_t* characters;
    const TextSpan* spans;

    QStringView operator[](int index) const {
        return QStringView(characters + spans[index].offset, spans[index].size);
    }
};
"""


class TextBlob:
    """Texts laid end to end in one array, each followed by a null."""

    def __init__(self):
        self.pieces = []
        self.size = 0

    def add(self, text):
        """Appends the text; its span as a C++ initialiser."""
        length = len(text.encode("utf-16-le")) // 2
        span = "{%d, %d}" % (self.size, length)
        self.pieces.append(cpp_string(text)[:-1] + '\\0"')
        self.size += length + 1
        return span

    def definition(self, name):
        return ([f"static const char16_t {name}[] ="] + [f"    {p}" for p in self.pieces[:-1]] +
                [f"    {self.pieces[-1]};",
                 f"static_assert(sizeof({name}) == {self.size + 1} * sizeof(char16_t));\n"])


HEADER_NOTE = "// Generated by src/i18n/generate_texts.py from src/i18n/tables/*.json. Do not edit.\n"


def generate(out_dir, tables, english_keys, english_params, website_url, web_app_host):
    os.makedirs(out_dir, exist_ok=True)
    count = len(english_keys)

    keys_h = [HEADER_NOTE, "#pragma once\n", "#include <QStringView>\n",
              "enum class TextKey : int {"]
    keys_h += [f"    {accessor_name(k)}," for k in english_keys]
    keys_h += ["};\n", f"inline constexpr int kTextKeyCount = {count};\n",
               KEYS_HEADER_TYPES,
               "// Every key in table order, with the parameters of its English text.",
               "extern const TextKeyTable kTextKeys;\n"]
    keys_h += [f"extern const TextTable kTexts{lang.capitalize()};" for lang in LANGUAGES]
    write_file(os.path.join(out_dir, "text_keys.h"), "\n".join(keys_h) + "\n")

    names = TextBlob()
    entries = []
    for key in english_keys:
        params = english_params[key]
        ints = INTEGER_PARAMETERS.get(key, set())
        plist = ", ".join("{%s, %s}" % (names.add(p), "true" if p in ints else "false") for p in params)
        plural = "true" if isinstance(tables["en"][key], dict) else "false"
        entries.append(f"    {{{names.add(key)}, {len(params)}, {plural}, {{{plist}}}}},")
    keys_cpp = [HEADER_NOTE, '#include "i18n/gen/text_keys.h"\n']
    keys_cpp += names.definition("kTextKeyCharacters")
    keys_cpp += ["static const TextKeyTable::Entry kTextKeyEntries[kTextKeyCount] = {"] + entries + ["};\n",
                 "const TextKeyTable kTextKeys = {kTextKeyCharacters, kTextKeyEntries};"]
    write_file(os.path.join(out_dir, "text_keys.cpp"), "\n".join(keys_cpp) + "\n")

    accessors = [HEADER_NOTE]
    for key in english_keys:
        params = english_params[key]
        name = accessor_name(key)
        if not params:
            accessors.append(f"QString {name}() const {{ return text(TextKey::{name}); }}")
            continue
        ints = INTEGER_PARAMETERS.get(key, set())
        args = ", ".join(("qint64 %s" if p in ints else "const QString& %s") % p for p in params)
        values = ", ".join(
            "{%s, %s}" % (cpp_string(p), f"QString::number({p})" if p in ints else p)
            for p in params)
        if isinstance(tables["en"][key], dict):
            accessors.append(f"QString {name}({args}) const\n{{\n"
                             f"    return fillPlural(TextKey::{name}, count, {{{values}}});\n}}")
            continue
        accessors.append(f"QString {name}({args}) const\n{{\n"
                         f"    return fill(TextKey::{name}, {{{values}}});\n}}")
    write_file(os.path.join(out_dir, "translations_accessors.inc"), "\n".join(accessors) + "\n")

    for lang in LANGUAGES:
        table = tables[lang]
        name = f"kTexts{lang.capitalize()}"
        blob = TextBlob()
        spans = []
        for key in english_keys:
            text = table[key]
            if isinstance(text, dict):
                text = PLURAL_SEPARATOR.join(text.get(category, "") for category in PLURAL_ORDER)
            text = text.replace(WEBSITE_MARKER, website_url).replace(WEB_APP_HOST_MARKER, web_app_host)
            spans.append(f"    {blob.add(text)},")
        rows = [HEADER_NOTE, '#include "i18n/gen/text_keys.h"\n']
        rows += blob.definition(f"{name}Characters")
        rows += [f"static const TextSpan {name}Spans[kTextKeyCount] = {{"] + spans + ["};\n",
                 f"const TextTable {name} = {{{name}Characters, {name}Spans}};"]
        write_file(os.path.join(out_dir, f"texts_{lang}.cpp"), "\n".join(rows) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tables", required=True)
    parser.add_argument("--out")
    parser.add_argument("--website-url", default="")
    parser.add_argument("--web-app-host", default="")
    parser.add_argument("--check-only", action="store_true")
    args = parser.parse_args()

    faults, tables, english_keys, english_params = check_all(args.tables)
    if faults.lines:
        for line in faults.lines:
            print(f"text tables: {line}", file=sys.stderr)
        print(f"text tables: {len(faults.lines)} fault(s); no code generated", file=sys.stderr)
        return 1
    if args.check_only:
        return 0
    for name, value in (("website URL", args.website_url), ("web app host", args.web_app_host)):
        if not value or any(c in value for c in '"\\\n{}'):
            print(f"text tables: the {name} build setting is empty or unusable", file=sys.stderr)
            return 1
    generate(args.out, tables, english_keys, english_params, args.website_url, args.web_app_host)
    return 0


if __name__ == "__main__":
    sys.exit(main())
