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

-- An independent reader: Python's plistlib.
local file = os.getenv("TEST_WORK_DIR") .. "/writable/values.plist"
local expected = "{'cut': [0, 0, 0, 0, 98, 101], 'empty': [], 'greeting': [0, 0, 0, 0, 104, 101, 108, 108, 111], "
    .. "'high': [0, 0, 0, 0, -1, -128, 122], 'number': [0, 0, 0, 0, 52, 50]}"
local reader = io.popen("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
    .. "print(dict(sorted(d.items())))\" '" .. file .. "'")
local seen = reader:read("*l")
reader:close()
check(seen == expected, "plistlib reads " .. tostring(seen))

t.done()
