-- The text globals: md5 against Python's hashlib, the machine identifier, the process's own clipboard.
local t = require("testlib")
local check, eq = t.check, t.eq

local function count(...) return select("#", ...) end

-- An independent reference: teardown.sh checks each digest recorded here with Python's hashlib (a
-- client under Wine cannot start the host's Python itself).
local work = os.getenv("TEST_WORK_DIR")
local digests = {}
local function recordMd5(bytes, digest)
    check(type(digest) == "string", "md5 of " .. #bytes .. " bytes")
    digests[#digests + 1] = bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end) .. " "
        .. tostring(digest) .. "\n"
end

for _, name in ipairs({ "GetMachineID", "copyToClipboard", "getStringFromClipBoard", "md5" }) do
    check(type(rawget(_G, name)) == "function", "global " .. name)
end

-- The clipboard starts empty: nothing comes back.
eq(count(getStringFromClipBoard()), 0, "empty clipboard gives nothing")

-- md5: the digest of the text up to its first zero byte.
local long = string.rep("0123456789abcdef", 64) .. "tail"
for _, text in ipairs({ "abc", "\228\184\173\230\150\135", long, string.rep("a", 55), string.rep("a", 64),
                        "\255\128\001" }) do
    recordMd5(text, md5(text))
end
recordMd5("42", md5(42)) -- a number digests its text
recordMd5("ab", md5("ab\0cd")) -- cut at the first zero byte
eq(count(md5("")), 0, "empty text gives nothing")
eq(count(md5("\0abc")), 0, "a text empty before its zero byte gives nothing")
eq(count(md5({})), 0, "a table gives nothing")
eq(count(md5()), 0, "no argument gives nothing")
eq(count(md5("a", "b")), 0, "two arguments give nothing")

-- GetMachineID: 32 upper-case hexadecimal digits, the same as the first run's, and the MD5 of the
-- first adapter's address digits.
local id = GetMachineID()
check(type(id) == "string" and #id == 32 and not id:find("[^0-9A-F]"), "machine id " .. tostring(id))
eq(GetMachineID(), id, "same id twice")
local first = io.open(work .. "/first_machine_id.txt", "rb")
eq(id, first:read("*a"), "same id as the first run")
first:close()
-- teardown.sh: the id is the MD5 of the first adapter's address digits.
t.writeFile(work .. "/machine_id.txt", id)

-- Clipboard, the process's own without a window.
eq(copyToClipboard("hello"), true, "copy")
eq(getStringFromClipBoard(), "hello", "paste")
eq(count(getStringFromClipBoard("x")), 0, "an argument gives nothing")
eq(count(copyToClipboard("")), 0, "empty text copies nothing")
eq(count(copyToClipboard()), 0, "no argument copies nothing")
eq(count(copyToClipboard("a", "b")), 0, "two arguments copy nothing")
eq(count(copyToClipboard({})), 0, "a table copies nothing")
eq(getStringFromClipBoard(), "hello", "refused calls leave the clipboard")
eq(copyToClipboard("bad \255 text"), false, "a text that does not convert gives false, no error")
eq(getStringFromClipBoard(), "hello", "and leaves the clipboard")
eq(copyToClipboard(12.5), true, "a number copies its text")
eq(getStringFromClipBoard(), "12.5", "number text")
local chinese = "\228\184\173\230\150\135"
eq(copyToClipboard(chinese .. " ok"), true, "copy Chinese")
eq(getStringFromClipBoard(), chinese .. " ok", "paste Chinese")
eq(copyToClipboard("smile \240\159\152\128"), true, "copy a character code page 936 lacks")
eq(getStringFromClipBoard(), "smile ?", "it arrives as the default character")
eq(copyToClipboard(string.rep("x", 2000)), true, "copy 2000 characters")
eq(getStringFromClipBoard(), string.rep("x", 1023), "1023 of them come back")

t.writeFile(work .. "/md5_cases.txt", table.concat(digests))
t.done()
