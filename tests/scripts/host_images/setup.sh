#!/usr/bin/env bash
# Writes the pictures the script reads into the work folder: a 3 x 2 PNG with known pixels and a BMP
# of the platform's sprite layout, each made here byte by byte.
set -eu
python3 - <<'PY'
import struct, zlib

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

# Rows top first, RGBA: pixel n (1..6) is (n, 10n, 20n, 255 - n).
rows = [[1, 2, 3], [4, 5, 6]]
raw = b"".join(b"\0" + b"".join(bytes([n, 10 * n, 20 * n, 255 - n]) for n in row) for row in rows)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
open("six.png", "wb").write(png)

# 196 x 196, 32 bits, bottom row first; pixel (x, y from the bottom) is red x, green y, blue 7.
header = b"BM" + struct.pack("<IHHI", 54 + 196 * 196 * 4, 0, 0, 54)
header += struct.pack("<IiiHHIIiiII", 40, 196, 196, 1, 32, 0, 196 * 196 * 4, 2835, 2835, 0, 0)
pixels = b"".join(bytes([7, y, x, 0]) for y in range(196) for x in range(196))
open("face.bmp", "wb").write(header + pixels)
PY
