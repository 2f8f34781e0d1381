-- A quit right after a burst of log entries: the client ends its main loop at once, and every entry
-- must still reach the log files before the process exits (teardown.sh reads them with Python).
local t = require("testlib")

t.check(type(LogAsset) == "table" and type(CirCleBy) == "table", "LogAsset and CirCleBy are class tables")
t.check(type(AesCipher) == "function" and type(AesInvCipher) == "function", "the AES globals")

local log = LogAsset:getInstance()
log:init(os.getenv("TEST_WORK_DIR") .. "/writable/quit", true, true)
for i = 1, 10000 do
    log:logData(i)
end
cc.Director:getInstance():endToLua()
