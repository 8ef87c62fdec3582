#!/usr/bin/env python3
"""Fails when two source files of one library give a file-local function the same name.

The clean builds CI makes compile each library's files in batches (one file includes several),
so the functions a file keeps to itself (in an anonymous namespace, or static) meet those of the
files beside it. Same-named ones then overload each other, and a call can quietly pick the other
file's function. Every such name must be unique within its library.
"""
import pathlib
import re
import sys
from collections import defaultdict

KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype", "alignof",
            "static_assert", "noexcept", "requires", "operator"}


def strip(code):
    """Removes comments and the insides of string and character literals."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif code.startswith('R"', i) and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', code[i:])
            end = code.find(")" + m.group(1) + '"', i)
            out.append('""')
            i = n if end < 0 else end + len(m.group(1)) + 2
        elif c in "\"'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def local_functions(code):
    """Names of the functions a file defines in an anonymous namespace or as static."""
    code = re.sub(r"^\s*#.*$", "", strip(code), flags=re.M)
    names = set()
    # Walk the statements with the namespaces they sit in.
    stack = []  # one entry per open brace: "anon", "ns" or "body"
    text = ""
    for c in code:
        if c == "{":
            head = text.strip()
            kind = "body"
            if re.search(r"\bnamespace\s*$", head):
                kind = "anon"
            elif re.search(r"\bnamespace\s+[\w:]+\s*$", head) or re.search(r'\bextern\s+""\s*$', head):
                kind = "ns"
            elif all(k in ("anon", "ns") for k in stack):
                m = re.search(r"(\w+)\s*\([^{};]*\)[^(){};]*$", head)
                if m and not re.search(r"\b(class|struct|union|enum)\b", head.split("(")[0]) \
                        and m.group(1) not in KEYWORDS and "=" not in head.split("(")[0]:
                    internal = "anon" in stack or re.match(r"(template\s*<[^>]*>\s*)?(static|inline\s+static|static\s+inline)\b", head)
                    if internal and "::" not in head.split("(")[0]:
                        names.add(m.group(1))
            stack.append(kind)
            text = ""
        elif c == "}":
            if stack:
                stack.pop()
            text = ""
        elif c == ";":
            text = ""
        else:
            text += c
    return names


def library(rel):
    if rel.startswith(("app/", "shared/")) or re.search(r"(^|/)(screens|widgets|ui)/", rel):
        return "tolvane_ui"
    return "tolvane_core"


def main():
    src = pathlib.Path(sys.argv[1])
    owners = defaultdict(lambda: defaultdict(list))
    for path in sorted(src.rglob("*.cpp")):
        rel = path.relative_to(src).as_posix()
        for name in local_functions(path.read_text(encoding="utf-8")):
            owners[library(rel)][name].append(rel)
    clashes = [(lib, name, files) for lib, names in sorted(owners.items())
               for name, files in sorted(names.items()) if len(files) > 1]
    for lib, name, files in clashes:
        print(f"{lib}: {name}() is file-local in {len(files)} files: {', '.join(files)}")
    if clashes:
        print("Give each a name of its own, or share one function from a header.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
