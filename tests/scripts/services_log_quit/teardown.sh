#!/usr/bin/env bash
# The verdict on what the client left behind: all 10,000 entries, once each and in order.
python3 - "$PWD/writable/quit" <<'PY'
import glob, json, sys
files = sorted(glob.glob(sys.argv[1] + "/log/*/*/data.log"))
entries = [entry for name in files for entry in json.load(open(name, encoding="utf-8"))]
if entries != list(range(1, 10001)):
    print("log entries after quit: %d in %d files, expected 1..10000 in order" % (len(entries), len(files)))
    sys.exit(1)
print("log entries after quit: all 10000 in order")
PY
