"""Writing rules of each translated language that a program can check.

Every rule compares a translated text with its English text or looks at the characters it uses.
Only keys that both the table and English hold are checked; the generator reports the others.
"""

import re

PLACEHOLDER = re.compile(r"\{[A-Za-z][A-Za-z0-9]*\}")
MARKER = re.compile(r"@TOLVANE_[A-Z_]+@")

LANGUAGE_KEYS = ["english", "persian", "german", "arabic", "spanish", "portuguese", "chinese"]

# Keys that hold one text in every language.
SAME_TEXT_GROUPS = [
    ("importTitle", "importData"),
    ("notifications", "notificationsPreferences"),
    ("security", "securityAccount"),
    ("memberScreenRemoveConfirm", "memberScreenRemove"),
] + [(name, "language" + name[0].upper() + name[1:]) for name in LANGUAGE_KEYS]

# Keys whose text equals the English text; every other text differs from it.
EQUAL_TO_ENGLISH = {
    "ar": {"arabic", "languageArabic", "dateFormatShort", "webAppUrl", "nameAndValue"},
    "de": {"appTitle", "timer", "appSection", "name", "version", "german", "start", "standard",
           "userName", "timerStart", "summaryStandard", "languageGerman", "tooltipDropdown",
           "tooltipVideo", "tooltipAudio", "tooltipLink", "tooltipInfo", "dashboard", "details",
           "timerTab", "board", "px", "blog", "roadmap", "chat", "dashboardTemplate", "emoji",
           "newsletter", "webAppUrl", "faq", "twitter", "github", "youtube", "instagram", "tiktok",
           "dayMon", "dayFri", "daySat", "colourOrange", "colourIndigo", "colourCyan", "nameAndValue"},
    "es": {"appTitle", "spanish", "languageSpanish", "color", "timingColor", "total",
           "tooltipAudio", "error", "tooltipError", "px", "blog", "chat", "emoji", "legal",
           "twitter", "github", "youtube", "instagram", "tiktok", "dateFormatShort", "webAppUrl",
           "userName", "nameAndValue"},
    "fa": {"appTitle", "persian", "languagePersian", "webAppUrl", "nameAndValue"},
    "pt": {"appTitle", "userName", "webAppUrl", "portuguese", "languagePortuguese", "total",
           "tooltipLink", "px", "blog", "chat", "emoji", "newsletters", "newsletter", "faq", "legal",
           "twitter", "github", "youtube", "instagram", "tiktok", "dateFormatShort", "nameAndValue"},
    "zh": {"appTitle", "chinese", "languageChinese", "px", "github", "youtube", "instagram",
           "tiktok", "userName", "webAppUrl"},
}

# Keys that name the product.
PRODUCT_NAME_KEYS = ["appTitle", "about", "builtSolo", "shareTolvane", "shareMessage", "blogSubtitle",
                     "roadmapSubtitle", "sponsorshipSubtitle", "journeySubtitle", "donateSubtitle",
                     "ourJourneyDescription"]
PRODUCT_NAME = {"ar": "تولفاني", "de": "Tolvane", "es": "Tolvane", "fa": "Tolvane", "pt": "Tolvane",
                "zh": "Tolvane"}

# The closing mark of a translated text for each closing mark of the English text.
CLOSING_MARKS = {
    "ar": {"?": "؟"},
    "fa": {"?": "؟"},
    "zh": {".": "。", "?": "？", "!": "！", ":": "："},
}
CLOSING_MARK_EXCEPTIONS = {"es": {"upToDate": "."}}

# Keys whose texts may end in a blank although their English texts do not.
TRAILING_BLANK_EXCEPTIONS = {"ar": {"updateAvailable"}, "fa": {"updateAvailable"}}

# Where the em dash and the en dash stand, when not where English has them.
DASH_EXCEPTIONS = {"de": {"builtSolo": "–"}}

# Only these fixed texts hold a number (in the language's own digits).
NUMBERED_FIXED_TEXTS = {"version", "twoFactorSubtitle", "dailyActivityLast7Days"}

ARABIC_LATIN_KEYS = {"htmlContent", "exportHtml", "exportPdf", "exportMarkdown", "importHtml",
                     "importMarkdown", "documentationSubtitle", "documentationDescription",
                     "htmlSavedTo", "pdfSavedTo", "markdownSavedTo", "noteEditorHtmlSaved",
                     "noteEditorPdfSaved", "noteEditorMarkdownSaved", "twitter", "importSubtitle"}
PERSIAN_LATIN_WORDS = {"Tolvane", "tolvane", "json", "HTML", "PDF", "Markdown", "API", "X"}

ES_COURTESY_KEYS = {"themeNamePrompt", "fillAllFields", "enterWorkspaceName", "enterPageTitle",
                    "enterEventTitle", "enterAlarmTitle", "pleaseEnterTitle",
                    "noteEditorPleaseEnterTitle"}
ES_CAPITAL_KEYS = {"personalization", "appSection", "data", "support", "syncSection", "community",
                   "hours", "minutes", "seconds"}
DE_LOWERCASE_START_KEYS = {"px", "webAppUrl", "minutesAgo", "hoursAgo", "daysAgo", "daysAgoShort",
                           "textTooLong"}
PT_EUROPEAN_WORDS = ["Definições", "Guardar", "Eliminar", "Transferir", "Partilhar",
                     "Palavra-passe", "Ficheiro", "Utilizador", "Aplicação"]

# Characters that exist only in traditional Chinese writing, among the common ones of an interface.
TRADITIONAL_CHINESE = set("們個這時間設刪帳號筆記鬧鐘頁線歷與為從請輸確認錯誤發檢視載開關閉選擇編輯"
                          "儲導單標題務條權隱會員團隊聯繫資劃籤顯樣計書區動態戶碼")

CJK = r"\u3400-\u4dbf\u4e00-\u9fff"
ZH_FULL_WIDTH_MARKS = "。，：？！、（）；"
INVISIBLE = {0x00A0: "NO-BREAK SPACE", 0x2011: "NON-BREAKING HYPHEN", 0x200B: "ZERO WIDTH SPACE",
             0x200C: "ZERO WIDTH NON-JOINER", 0x200D: "ZERO WIDTH JOINER", 0x2060: "WORD JOINER",
             0xFEFF: "ZERO WIDTH NO-BREAK SPACE", 0x202F: "NARROW NO-BREAK SPACE"}


def bare(text, placeholder=""):
    """The text without its parameters and build-setting markers."""
    return MARKER.sub("", PLACEHOLDER.sub(placeholder, text))


# The marks that close a text; a closing parenthesis counts only where the language says so.
END_MARKS = {"ar": ".?!:…)؟", "fa": ".?!:…؟", "zh": ".?!:…。？！："}


def closing_mark(text, lang):
    if text.endswith("..."):
        return "..."
    if text and text[-1] in END_MARKS.get(lang, ".?!:…"):
        return text[-1]
    return ""


def is_fixed(english_text):
    return PLACEHOLDER.search(english_text) is None


def all_capitals(text):
    letters = [c for c in bare(text) if c.isalpha()]
    return len(letters) >= 2 and all(c.isupper() for c in letters)


class Checker:
    def __init__(self, lang, table, english, faults):
        self.lang = lang
        self.english = english
        self.faults = faults
        self.texts = {k: v for k, v in table.items() if k in english}

    def fault(self, key, message):
        self.faults.add(self.lang, key, message)

    def each(self):
        return self.texts.items()

    # Rules every translated language follows.

    def shared_rules(self):
        lang = self.lang
        for key, text in self.each():
            en = self.english[key]
            if text.count("\n") != en.count("\n"):
                self.fault(key, f"has {text.count(chr(10))} line break(s); English has {en.count(chr(10))}")
            if text.startswith("\n") or text.endswith("\n"):
                self.fault(key, "begins or ends with a line break")
            if text.startswith(" ") != en.startswith(" "):
                self.fault(key, "begins with a blank where English does not, or the other way round")
            if text.endswith(" ") != en.endswith(" ") and key not in TRAILING_BLANK_EXCEPTIONS.get(lang, ()):
                self.fault(key, "ends with a blank where English does not, or the other way round")
            for form in ("…", "..."):
                if (form in text) != (form in en):
                    self.fault(key, f"the ellipsis must take the English text's form ({'…' if '…' in en else '...' if '...' in en else 'none'})")
                    break
            self.closing_mark_rule(key, text, en)
            self.dash_rule(key, text, en)
            equal = text == en
            should_equal = key in EQUAL_TO_ENGLISH[lang]
            if equal and not should_equal:
                self.fault(key, "is the English text; this key needs its own translation")
            elif should_equal and not equal:
                self.fault(key, "must be the same as the English text")
        for group in SAME_TEXT_GROUPS:
            present = [k for k in group if k in self.texts]
            if len({self.texts[k] for k in present}) > 1:
                self.fault(present[0], "must hold the same text as " + " and ".join(present[1:]))
        product = PRODUCT_NAME[lang]
        for key in PRODUCT_NAME_KEYS:
            if key in self.texts and product not in self.texts[key]:
                self.fault(key, f"must name the product as \"{product}\"")
        if "importSubtitle" in self.texts and ".tolvane.json" not in self.texts["importSubtitle"]:
            self.fault("importSubtitle", "must name the backup file extension \".tolvane.json\"")

    def closing_mark_rule(self, key, text, en):
        expected = CLOSING_MARK_EXCEPTIONS.get(self.lang, {}).get(key)
        if expected is None:
            mark = closing_mark(en, self.lang)
            expected = CLOSING_MARKS.get(self.lang, {}).get(mark, mark)
        if closing_mark(text, self.lang) != expected:
            self.fault(key, f"must end with {expected!r}" if expected else "must end without a closing mark, as English does")

    def dash_rule(self, key, text, en):
        expected = DASH_EXCEPTIONS.get(self.lang, {}).get(key)
        for dash, name in (("—", "em dash"), ("–", "en dash")):
            want = dash in expected if expected else dash in en
            if (dash in text) != want:
                self.fault(key, f"{'needs' if want else 'must not hold'} an {name}" + (" (as English)" if not expected else ""))
            if dash in text and not re.search(f" {dash} ", text):
                self.fault(key, f"the {name} needs a blank on each side")

    def straight_quotes_as_english(self):
        for key, text in self.each():
            if text.count('"') != self.english[key].count('"'):
                self.fault(key, "straight double quotes stand only where English has them")

    def no_invisible_characters(self, allowed=()):
        for key, text in self.each():
            for ch in set(text):
                if ord(ch) in INVISIBLE and ord(ch) not in allowed:
                    self.fault(key, f"holds U+{ord(ch):04X} ({INVISIBLE[ord(ch)]})")

    # Arabic and Persian.

    def arabic_script_rules(self, own_digits, foreign_digits):
        for key, text in self.each():
            if "," in text:
                self.fault(key, "uses the Latin comma; write \"،\" (U+060C)")
            if "?" in text:
                self.fault(key, "uses the Latin question mark; write \"؟\" (U+061F)")
            if ("؟" in text) != ("?" in self.english[key]):
                self.fault(key, "\"؟\" stands exactly where English has a question mark")
            if is_fixed(self.english[key]):
                plain = bare(text)
                if re.search(r"[0-9]", plain):
                    self.fault(key, "a fixed text writes numbers in the language's own digits, not ASCII digits")
                if re.search(f"[{foreign_digits}]", plain):
                    self.fault(key, "uses the other language's digits")
                if re.search(f"[{own_digits}]", plain) and key not in NUMBERED_FIXED_TEXTS:
                    self.fault(key, "only version, twoFactorSubtitle and dailyActivityLast7Days hold a number")
            please = "please" in self.english[key].lower()
            word = "يرجى" if self.lang == "ar" else "لطفاً"
            if (word in text) != please:
                self.fault(key, f"\"{word}\" stands exactly where English says please")

    def arabic(self):
        self.arabic_script_rules("٠-٩", "۰-۹")
        self.straight_quotes_as_english()
        self.no_invisible_characters()
        for key, text in self.each():
            if "  " in text:
                self.fault(key, "holds two blanks in a row")
            if re.search(r"[A-Za-z]", bare(text).replace(".tolvane.json", "")):
                if key not in ARABIC_LATIN_KEYS:
                    self.fault(key, "holds Latin letters; only format names, X and the file extension stay Latin")
            if "Tolvane" in bare(text):
                self.fault(key, "writes the product's name in Latin letters; write \"تولفاني\"")

    def persian(self):
        self.arabic_script_rules("۰-۹", "٠-٩")
        self.straight_quotes_as_english()
        self.no_invisible_characters(allowed=(0x200C,))
        for key, text in self.each():
            for ch, name in (("\u064A", "Arabic yeh; write ی (U+06CC)"), ("\u0643", "Arabic kaf; write ک (U+06A9)"),
                             ("\u0629", "teh marbuta"), ("\u0649", "alef maksura")):
                if ch in text:
                    self.fault(key, f"uses the {name}")
            for i, ch in enumerate(text):
                if ch == "\u200C" and (i == 0 or i == len(text) - 1 or not text[i - 1].isalpha()
                                       or not text[i + 1].isalpha()):
                    self.fault(key, "a zero-width non-joiner stands only between two letters of a word")
                    break
            for word in re.findall(r"[A-Za-z]+", bare(text)):
                if word not in PERSIAN_LATIN_WORDS:
                    self.fault(key, f"holds the Latin word {word!r}; only the product name, HTML, PDF, Markdown, API and X stay Latin")
                    break

    # German, Spanish, Portuguese.

    def german(self):
        self.straight_quotes_as_english()
        for key, text in self.each():
            for ch in set(bare(text)):
                if ord(ch) > 0xFF and ch not in "—–…\U0001F389":
                    self.fault(key, f"holds U+{ord(ch):04X}; beyond Latin-1 only —, –, … and 🎉 are used")
            if "\t" in text:
                self.fault(key, "holds a tab")
            if "'" in text or "’" in text or re.search("[„“”‚‘«»]", text):
                self.fault(key, "holds an apostrophe or a typographic quotation mark")
            if " \n" in text or "\n " in text:
                self.fault(key, "a line break has no blank beside it")
            if re.search(r"\b(Sie|Ihnen|Ihre|Ihren|Ihrem|Ihrer|Ihres)\b", text):
                self.fault(key, "addresses the user formally; the texts say du")
            if all_capitals(text) != all_capitals(self.english[key]):
                self.fault(key, "is in capitals exactly where English is")
            if text[:1].islower() and key not in DE_LOWERCASE_START_KEYS:
                self.fault(key, "begins with a small letter")

    def spanish(self):
        self.straight_quotes_as_english()
        self.no_invisible_characters()
        for key, text in self.each():
            en = self.english[key]
            if text.count("¿") != text.count("?"):
                self.fault(key, "every question opens with \"¿\"")
            if text.count("¡") != text.count("!"):
                self.fault(key, "every exclamation opens with \"¡\"")
            if ("?" in text) != ("?" in en) or ("!" in text) != ("!" in en):
                self.fault(key, "holds a question or exclamation exactly where English does")
            courtesy = "por favor" in text.lower()
            if courtesy != (key in ES_COURTESY_KEYS) or (courtesy and not text.startswith("Por favor, ")):
                self.fault(key, "\"Por favor, \" opens exactly the prompts that ask for a missing entry")
            if all_capitals(text) != (key in ES_CAPITAL_KEYS):
                self.fault(key, "only the section headers and the time units are in capitals")
            if re.search(r"[^\x00-\x7F]", "".join(c for c in text if c.isdigit())):
                self.fault(key, "numbers are written in Western digits")

    def portuguese(self):
        self.no_invisible_characters()
        for key, text in self.each():
            en = self.english[key]
            for mark in ("\n", "—", "–", '"', "?", "!", ":"):
                if text.count(mark) != en.count(mark):
                    self.fault(key, f"holds {text.count(mark)} of {mark!r}; English holds {en.count(mark)}")
            if sorted(re.findall(r"\d+", bare(text))) != sorted(re.findall(r"\d+", bare(en))):
                self.fault(key, "holds other numbers than the English text")
            for word in PT_EUROPEAN_WORDS:
                if re.search(rf"(?<![\w-]){re.escape(word)}(?![\w-])", text, re.IGNORECASE):
                    self.fault(key, f"uses the European Portuguese word {word!r}")
            if all_capitals(text) != all_capitals(en):
                self.fault(key, "is in capitals exactly where English is")

    # Chinese.

    def chinese(self):
        self.no_invisible_characters()
        quoted_keys = {k for k in self.texts if '"' in self.english[k]}
        for key, text in self.each():
            plain = bare(text, placeholder="#")
            stray = re.findall(r"[,?!:;()]", plain)
            if stray:
                self.fault(key, f"uses the half-width {stray[0]!r}; Chinese takes full-width marks")
            if '"' in text:
                self.fault(key, "uses straight double quotes; an inserted title stands between “ and ”")
            if key in quoted_keys:
                if text.count("“") != 1 or text.count("”") != 1:
                    self.fault(key, "the inserted title stands between one “ and one ”")
            elif re.search("[“”‘’「」]", text):
                self.fault(key, "holds quotation marks; only the deletion questions have them")
            if re.search(f"[{CJK}] [{CJK}]", plain):
                self.fault(key, "a blank stands between two Chinese characters")
            after_mark = re.search(f"[{ZH_FULL_WIDTH_MARKS}] ", MARKER.sub("@", text).replace(" @", ""))
            if after_mark:
                self.fault(key, "a blank follows a full-width mark")
            if re.search(f"[{CJK}][A-Za-z]|[A-Za-z][{CJK}]", plain):
                self.fault(key, "a Latin word needs a blank where it meets a Chinese character")
            if re.search(r"[^ ]\+|\+[^ ]", text):
                self.fault(key, "\"+\" has a blank on each side")
            if "你" in text:
                self.fault(key, "addresses the user as 你; the texts say 您")
            traditional = sorted(set(text) & TRADITIONAL_CHINESE)
            if traditional:
                self.fault(key, f"holds the traditional character(s) {''.join(traditional)}")
            if re.search("[\uFF10-\uFF19]", text):
                self.fault(key, "digits are ASCII digits")


LANGUAGE_RULES = {
    "ar": Checker.arabic,
    "de": Checker.german,
    "es": Checker.spanish,
    "fa": Checker.persian,
    "pt": Checker.portuguese,
    "zh": Checker.chinese,
}


def check_language_rules(lang, table, english, faults):
    """Adds a fault for every text of `table` that breaks a rule of its language."""
    checker = Checker(lang, table, english, faults)
    checker.shared_rules()
    LANGUAGE_RULES[lang](checker)
