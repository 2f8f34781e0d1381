-- Value files: saveByEncrypt / readByDecrypt, and the file as any property-list reader sees it.
local t = require("testlib")
local check = t.check

check(select("#", saveByEncrypt("values.plist", "greeting", "hello")) == 0, "saveByEncrypt returns nothing")
check(readByDecrypt("values.plist", "greeting") == "hello", "hello round trip")
saveByEncrypt("values.plist", "high", "\255\128z")
check(readByDecrypt("values.plist", "high") == "\255\128z", "high bytes round trip")
saveByEncrypt("values.plist", "empty", "")
check(readByDecrypt("values.plist", "empty") == "", "empty text")
saveByEncrypt("values.plist", "cut", "be\0fore")
check(readByDecrypt("values.plist", "cut") == "be", "cut at the zero byte")
saveByEncrypt("values.plist", "number", 42)
check(readByDecrypt("values.plist", "number") == "42", "a number is stored as its text")
check(readByDecrypt("values.plist", "greeting") == "hello", "first key kept")
check(readByDecrypt("values.plist", "absent") == "", "missing key")
check(readByDecrypt("missing.plist", "greeting") == "", "missing file")
check(select("#", readByDecrypt("values.plist", "greeting", "extra")) == 0, "three arguments give no value")
check(select("#", saveByEncrypt("values.plist", "greeting")) == 0, "two arguments save nothing")
check(readByDecrypt("values.plist", "greeting") == "hello", "value unchanged by the refused call")

-- teardown.sh reads the file with an independent reader: Python's plistlib.

t.done()
