#!/usr/bin/env bash
# The log files a full disk left: each parses, and the first holds entries 1 to N without a gap (those
# written before the disk filled); no damaged file was backed up, since none was left damaged.
python3 - "$PWD/writable/logs" <<'PY'
import glob, json, os, sys
files = sorted(glob.glob(sys.argv[1] + "/log/*/*/data.log"))
if not files:
    sys.exit("no log file")
for name in files:
    if os.path.exists(name + ".bak"):
        sys.exit("a damaged log file was backed up: " + name)
numbers = [entry["n"] for entry in json.load(open(files[0], encoding="utf-8"))]
if not numbers or numbers != list(range(1, len(numbers) + 1)):
    sys.exit("the first log file holds %s, not 1 to N" % numbers[:20])
for name in files[1:]:
    json.load(open(name, encoding="utf-8"))
print("log entries kept: 1 to %d in %s" % (len(numbers), files[0]))
PY
