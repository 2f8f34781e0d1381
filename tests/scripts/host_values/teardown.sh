#!/usr/bin/env bash
# An independent reader of the value file the script left: Python's plistlib.
set -eu
python3 - writable/values.plist <<'PY'
import plistlib, sys
seen = str(dict(sorted(plistlib.load(open(sys.argv[1], "rb")).items())))
want = ("{'cut': [0, 0, 0, 0, 98, 101], 'empty': [], 'greeting': [0, 0, 0, 0, 104, 101, 108, 108, 111], "
        "'high': [0, 0, 0, 0, -1, -128, 122], 'number': [0, 0, 0, 0, 52, 50]}")
if seen != want:
    print("plistlib reads", seen); sys.exit(1)
PY
