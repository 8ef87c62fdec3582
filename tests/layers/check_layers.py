#!/usr/bin/env python3
"""Fails when a source file under src/ includes a file of a higher layer.

The layers, lowest first: core and i18n, shared, features, app. Each folder under src/ belongs
to one of them, and a file may include files of its own layer and of the layers below only.
Every quoted include names its layer folder first ("core/...", "features/..."), so an include
that names none is reported as well: the check could not place it.

Usage: check_layers.py [SRC_DIR]   (default: the src/ folder beside tests/)
"""

import re
import sys
from pathlib import Path

LAYERS = {"core": 0, "i18n": 0, "shared": 1, "features": 2, "app": 3}
LAYER_NAMES = ["core/i18n", "shared", "features", "app"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')



def layer_of(relative_path):
    return LAYERS.get(relative_path.split("/", 1)[0])


def check(src_dir):
    faults = []
    for path in sorted(src_dir.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(src_dir).as_posix()
        own = layer_of(rel)
        if own is None:
            faults.append(f"{rel}: lies outside the layer folders ({', '.join(sorted(LAYERS))})")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target.endswith(".moc"):
                continue
            their = layer_of(target)
            if their is None:
                faults.append(f'{rel}:{number}: includes "{target}", which names no layer folder')
            elif their > own:
                faults.append(f'{rel}:{number}: includes "{target}": {LAYER_NAMES[own]} may not '
                              f"include {LAYER_NAMES[their]}")
    return faults


def main():
    src_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    if not src_dir.is_dir():
        print(f"check_layers: {src_dir} is not a folder", file=sys.stderr)
        return 2
    faults = check(src_dir)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layers: core and i18n < shared < features < app; "
              "a file includes only its own layer and those below.")
        return 1
    print("Layers hold: no file includes a higher layer.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
