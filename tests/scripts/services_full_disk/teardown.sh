#!/usr/bin/env bash
# The log files a full disk left: each parses, and the first begins with entry 1 and holds its entries in
# order (those written before the disk filled, then any later batch small enough to fit; a batch that did
# not fit is lost); no damaged file was backed up, since none was left damaged.
python3 - "$PWD/writable/logs" <<'PY'
import glob, json, os, sys
files = sorted(glob.glob(sys.argv[1] + "/log/*/*/data.log"))
if not files:
    sys.exit("no log file")
for name in files:
    if os.path.exists(name + ".bak"):
        sys.exit("a damaged log file was backed up: " + name)
numbers = [entry["n"] for entry in json.load(open(files[0], encoding="utf-8"))]
if not numbers or numbers[0] != 1 or numbers != sorted(set(numbers)):
    sys.exit("the first log file holds %s, not 1 and then later entries in order" % numbers[:20])
for name in files[1:]:
    json.load(open(name, encoding="utf-8"))
gap = next((i for i, n in enumerate(numbers) if n != i + 1), len(numbers))
print("log entries kept: 1 to %d, then %d later ones, in %s" % (gap, len(numbers) - gap, files[0]))
PY
