#!/usr/bin/env bash
# A 400 MB entry of zeros: small to write, long to extract.
set -eu
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("huge.zip", "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("huge.bin", "w", force_zip64=False) as f:
        block = bytes(1 << 20)
        for _ in range(400):
            f.write(block)
PY
