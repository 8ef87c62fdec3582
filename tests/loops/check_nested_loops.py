#!/usr/bin/env python3
"""Fails when a source file under src/ runs an event loop of its own.

The application has one event loop, the one main() runs (app/main.cpp). A dialog's or a menu's
exec(), a drag's exec(), a QEventLoop, processEvents() and the static dialogs of the toolkit
(QMessageBox::question, QFileDialog::getOpenFileName, ...) each run another one inside the
caller: whatever arrives meanwhile (a sync, an alarm, a screen reader's action) runs under a
caller that may be deleted by then. A dialog or a menu is opened (open(), popup(), show()) and
its answer taken by a callback or co_await instead (docs/ARCHITECTURE.md, "No loop of its own").

Usage: check_nested_loops.py [SRC_DIR]   (default: the src/ folder beside tests/)
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
# The one place that runs the application's loop.
ALLOWED = {"app/main.cpp"}
LOOPS = [
    (re.compile(r"(?:\.|->|::)\s*exec\s*\("), "exec()"),
    (re.compile(r"\bQEventLoop\b"), "a QEventLoop"),
    (re.compile(r"\bprocessEvents\s*\("), "processEvents()"),
    (re.compile(r"\bQCoro::waitFor\s*\("), "QCoro::waitFor()"),
    (re.compile(r"\bQ(?:MessageBox|InputDialog|FileDialog|ColorDialog|FontDialog|ProgressDialog)\s*::\s*"
                r"(?:get\w*|question|information|warning|critical|about\w*)\s*\("),
     "a static dialog of the toolkit"),
]
LINE_COMMENT = re.compile(r"//.*$")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.DOTALL)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def code_lines(text):
    """The lines of `text` with comments and string literals blanked, numbered from 1."""
    text = BLOCK_COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    for number, line in enumerate(text.splitlines(), 1):
        yield number, LINE_COMMENT.sub("", STRING.sub('""', line))


def check(src_dir):
    faults = []
    for path in sorted(src_dir.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(src_dir).as_posix()
        if rel in ALLOWED:
            continue
        for number, line in code_lines(path.read_text(encoding="utf-8", errors="replace")):
            for pattern, what in LOOPS:
                match = pattern.search(line)
                if match:
                    faults.append(f"src/{rel}:{number}: runs an event loop of its own ({what}: "
                                  f"\"{line.strip()}\")")
    return faults


def main():
    src_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    if not src_dir.is_dir():
        print(f"check_nested_loops: {src_dir} is not a folder", file=sys.stderr)
        return 2
    faults = check(src_dir)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} place(s) run an event loop of their own. Open the dialog or the menu "
              "(open(), popup(), show()) and take its answer by a callback or co_await, with the "
              "view as the context: see \"No loop of its own\" in docs/ARCHITECTURE.md. Only "
              "app/main.cpp runs the application's loop.")
        return 1
    print("No loop of its own: only app/main.cpp runs an event loop.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
