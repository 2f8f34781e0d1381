#!/usr/bin/env bash
# The independent references: every digest the script recorded against Python's hashlib, and the
# machine id against the MD5 of the first adapter's address digits (the first interface that is not
# a loopback and has a 6-byte address).
set -eu
python3 - md5_cases.txt machine_id.txt <<'PY'
import hashlib, socket, sys
ok = True
cases = open(sys.argv[1]).read().splitlines()
if not cases:
    print("no digests recorded"); ok = False
for line in cases:
    data, digest = line.split(" ")
    want = hashlib.md5(bytes.fromhex(data)).hexdigest().upper()
    if digest != want:
        print("md5 of", data, "is", digest, "not", want); ok = False
address = ""
for index, name in socket.if_nameindex():
    base = "/sys/class/net/" + name + "/"
    try:
        flags = int(open(base + "flags").read(), 16); length = int(open(base + "addr_len").read())
        found = open(base + "address").read().strip()
    except OSError:
        continue
    if (flags & 8) == 0 and length == 6:
        address = found.replace(":", "").upper(); break
machine = open(sys.argv[2]).read()
want = hashlib.md5(address.encode()).hexdigest().upper()
if machine != want:
    print("machine id", machine, "is not the md5 of the adapter address", repr(address), want); ok = False
sys.exit(0 if ok else 1)
PY
