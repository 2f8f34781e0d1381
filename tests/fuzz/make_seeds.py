#!/usr/bin/env python3
"""Writes the hand-made seed files of corpus/<target>/ (run from anywhere; the files are committed).
Each seed is a small valid or nearly valid file of its format, with the target's option byte first
where the target takes one. Images come from ImageMagick's convert and the repo's sample picture."""
import base64, io, os, struct, subprocess, tempfile, zipfile, zlib

here = os.path.dirname(os.path.abspath(__file__))
repo = os.path.dirname(os.path.dirname(here))


def put(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


# Images: PNG of each colour type, depth and interlace with gAMA and tRNS (written here), baseline,
# progressive and grey JPEG (written by a few lines of C against libjpeg), and a JPEG of 185 bytes that
# declares 4096 x 8192 pixels.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, colour, depth, rows, palette=None, extra=(), interlaced=False):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    if interlaced:  # whole bytes a pixel only
        size = len(rows[0]) // width
        raw = b"".join(b"\x00" + b"".join(rows[y][x * size:(x + 1) * size] for x in range(x0, width, dx))
                       for x0, y0, dx, dy in ADAM7 if x0 < width for y in range(y0, height, dy))
    else:
        raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    for kind, data in extra:
        out += chunk(kind, data)
    if palette:
        out += chunk(b"PLTE", palette)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
put("fuzz_image", "rgba.png", png(3, 2, 6, 8, [bytes(range(12)), bytes(range(12, 24))]))
put("fuzz_image", "rgb.png", png(2, 3, 2, 8, [bytes(6), bytes([255] * 6), bytes(range(6))]))
put("fuzz_image", "grey.png", png(4, 1, 0, 8, [bytes([0, 80, 160, 255])]))
put("fuzz_image", "palette.png", png(2, 2, 3, 8, [b"\x00\x01", b"\x01\x00"], b"\xff\x00\x00\x00\x00\xff"))
put("fuzz_image", "rgba16_gama.png", png(2, 2, 6, 16, [bytes(range(16)), bytes(range(16, 32))],
                                         extra=[(b"gAMA", struct.pack(">I", 100000))]))
put("fuzz_image", "grey16_trns.png", png(3, 1, 0, 16, [b"\x12\x34\x00\x00\xff\xff"],
                                         extra=[(b"tRNS", b"\x12\x34")]))
put("fuzz_image", "grey2.png", png(4, 1, 0, 2, [b"\x1b"]))
put("fuzz_image", "interlaced.png", png(5, 5, 2, 8, [bytes(range(y * 15, y * 15 + 15)) for y in range(5)],
                                        interlaced=True))
put("fuzz_image", "checker.png", open(os.path.join(repo, "samples/demo/res/checker.png"), "rb").read())
writer = r"""
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>
int main(int argc, char** argv) {
    int w = atoi(argv[2]), h = atoi(argv[3]), grey = argv[4][0] == 'g', progressive = argv[4][0] == 'p';
    struct jpeg_compress_struct c; struct jpeg_error_mgr e;
    FILE* f = fopen(argv[1], "wb");
    c.err = jpeg_std_error(&e); jpeg_create_compress(&c); jpeg_stdio_dest(&c, f);
    c.image_width = w; c.image_height = h; c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c); jpeg_set_quality(&c, 50, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[64 * 3];
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * 3; ++x) row[x] = (unsigned char)(x * 9 + y * 31);
        JSAMPROW r = row; jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c); fclose(f); return 0;
}
"""
with tempfile.TemporaryDirectory() as tmp:
    open(os.path.join(tmp, "w.c"), "w").write(writer)
    subprocess.run(["cc", "-o", "w", "w.c", "-ljpeg"], cwd=tmp, check=True)
    for name, w, h, kind in [("baseline.jpg", 8, 8, "rgb"), ("progressive.jpg", 9, 7, "p"), ("grey.jpg", 5, 5, "g")]:
        subprocess.run(["./w", name, str(w), str(h), kind], cwd=tmp, check=True)
        put("fuzz_image", name, open(os.path.join(tmp, name), "rb").read())
    # The bomb: a 1 x 1 grey picture whose frame header is made to declare 8192 rows of 4096.
    subprocess.run(["./w", "bomb.jpg", "1", "1", "g"], cwd=tmp, check=True)
    bomb = bytearray(open(os.path.join(tmp, "bomb.jpg"), "rb").read())
    sof = bomb.index(b"\xff\xc0")
    bomb[sof + 5:sof + 9] = struct.pack(">HH", 8192, 4096)
    put("fuzz_image", "bomb_4096x8192.jpg", bytes(bomb))

# BMP: the platform's fixed layout, and one cut short.
header = b"BM" + struct.pack("<IHHI", 54 + 196 * 196 * 4, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 196, 196, 1, 32, 0, 196 * 196 * 4, 0, 0, 0, 0)
pixels = bytes((i * 7) & 0xFF for i in range(196 * 196 * 4))
put("fuzz_bmp", "sprite.bmp", header + pixels)
put("fuzz_bmp", "short.bmp", header + pixels[:100])

# Zip archives (option byte: 1 password, 2 from memory).
def archive(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buf.getvalue()
put("fuzz_unzip", "deflated", b"\x00" + archive([("a.txt", "hello " * 20), ("dir/", ""), ("dir/b.txt", "b")]))
put("fuzz_unzip", "stored_memory", b"\x02" + archive([("s.bin", bytes(range(64)))], zipfile.ZIP_STORED))
put("fuzz_unzip", "climbing", b"\x00" + archive([("../up.txt", "x"), ("/abs.txt", "y"), ("ok/../../z.txt", "z")]))
with tempfile.TemporaryDirectory() as tmp:
    open(os.path.join(tmp, "p.txt"), "w").write("secret text")
    subprocess.run(["zip", "-q", "-P", "secret", "p.zip", "p.txt"], cwd=tmp, check=True)
    put("fuzz_unzip", "password", b"\x01" + open(os.path.join(tmp, "p.zip"), "rb").read())

# config.json: the projects' own files and one with every member.
for i, path in enumerate(["samples/demo/config.json", "tests/scripts/host_startup/config.json"]):
    put("fuzz_config_json", "project%d.json" % i, open(os.path.join(repo, path), "rb").read())
put("fuzz_config_json", "full.json", '{"init_cfg":{"isLandscape":false,"name":"n","width":640,"height":960,'
    '"entry":"src/main.lua","consolePort":6050,"uploadPort":6060,"debugPort":10000,"isWindowTop":true},'
    '"simulator_screen_size":[{"title":"a","width":1,"height":2},3]}')

# Value files: key length, key, property list.
plist = ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
         '<key>user</key><array><integer>0</integer><integer>0</integer><integer>0</integer><integer>0</integer>'
         '<integer>104</integer><integer>-23</integer><integer>0</integer></array>\n'
         '<key>n</key><real>1.5</real><key>t</key><true/><key>s</key><string>x</string>'
         '<key>d</key><dict><key>e</key><array/></dict>\n</dict>\n</plist>\n')
put("fuzz_value_file", "values", b"\x04user" + plist.encode())
put("fuzz_value_file", "array", b"\x00" + b'<plist version="1.0"><array><integer>1</integer><string>a</string></array></plist>')

# Path files: format, entry, then the file (records of x, y, angle as floats; groups with lengths).
points = b"".join(struct.pack("<fff", x * 10.0, x * 5.0, x * 3.0) for x in range(6))
put("fuzz_path_files", "muti", b"\x00\x00" + points)
put("fuzz_path_files", "group", b"\x01\x00" + struct.pack("<i", len(points)) + points + struct.pack("<i", 24) + points[:24])
put("fuzz_path_files", "single", b"\x02\x01" + struct.pack("<i", 12) + points[:12] + struct.pack("<i", len(points)) + points)
put("fuzz_path_files", "json", b"\x03\x00" + b"[[[0,0,0,0],[100,50,90,0.5],[200,80,180,1]],[[1,2,3,4]]]")
put("fuzz_path_files", "json_group", b"\x04\x01" + b"[[[0,0,0,0]],[[5,5,270,0],[6,6,-90,0.99]]]")

# Script key material: option byte (1 "winReCfg.ini", 0 "platformChannel.json"), then the file.
def scramble(data):
    return bytes(b ^ 0x5C for b in base64.b64encode(data))
put("fuzz_script_key", "ini", b"\x01" + scramble(b"material-1234"))
put("fuzz_script_key", "json", b"\x00" + b'{"channel":1,"xxteaKey":"material-1234"}')
put("fuzz_script_key", "json_scrambled", b"\x00" + scramble(scramble(b'{"xxteaKey":"m"}')))

# Script chunks: form byte (0 as is, 1 enciphered, 2 sign + bytes), then the chunk.
put("fuzz_script_chunk", "source", b"\x00local a = {1, 'x'}\nreturn a")
put("fuzz_script_chunk", "bom", b"\x00\xef\xbb\xbfreturn 1")
put("fuzz_script_chunk", "enciphered", b"\x01return function(x) return x * 2 end")
put("fuzz_script_chunk", "signed", b"\x02garbage")
# Log files: indentation byte, then data.log.
put("fuzz_log_file", "entries", b"\x01" + b'[{"logtime":"2026/12/14 9:30:15","logdata":{"a":[1,2.5,"x",null,true]}},"text"]')
put("fuzz_log_file", "damaged", b"\x00" + b'[{"a":1},')

# Socket bytes: packets of 8-byte headers (size little-endian at 2), joined, then a bad size.
def packet(body, main=1, sub=2):
    return struct.pack("<BBHHH", 0, 0, 8 + len(body), main, sub) + body
put("fuzz_socket_receive", "packets", packet(b"hello") + packet(b"", 0, 1) + packet(bytes(100)))
put("fuzz_socket_receive", "bad_size", packet(b"x") + struct.pack("<BBH", 0, 0, 3))
put("fuzz_socket_receive", "cut", packet(bytes(40))[:20])

# CCmd_Data driver programs: size, then operations.
put("fuzz_cmd_data", "writes_reads", bytes([0, 0, 0, 1, 0, 7, 0, 2, 5, 3, 0, 64, 2, 3, 97, 98, 99, 0, 4, 7, 1, 0, 1, 1, 3, 1, 0, 0, 5, 8, 9, 4]))
put("fuzz_cmd_data", "fixed", bytes([1, 0, 16, 0, 4, 0, 200, 1, 4, 3, 0, 8, 8, 9, 6, 0, 1, 0, 2]))

# HTTP responses: path byte (0 CDownAsset, 1 CurlAsset download, 2 upload), then the response.
put("fuzz_http_download", "ok", b"\x00HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
put("fuzz_http_download", "chunked", b"\x01HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
put("fuzz_http_download", "redirect", b"\x00HTTP/1.1 302 Found\r\nLocation: http://example.invalid/x\r\nContent-Length: 0\r\n\r\n")
put("fuzz_http_download", "not_found", b"\x02HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!")
put("fuzz_http_download", "short", b"\x00HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc")
