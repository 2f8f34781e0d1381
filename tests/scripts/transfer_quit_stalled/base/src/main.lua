-- The client quits while downloads stall: the main loop ends at once and the process exits cleanly;
-- the workers' late results are dropped. The verdict is the exit code (and no sanitizer report).
local t = require("testlib")
local http = require("httptest")

t.giveUpAfter(60 * 60, "the stalled downloads")
local base = http.base()
local dir = os.getenv("TEST_WORK_DIR") .. "/writable"

local stalled = false
downFileAsync(base .. "/stall/4000", "stalled.bin", dir, function(code, value)
    t.check(code == 1, "only progress while the server stalls, got " .. code .. ", " .. value)
    if value == 50 then stalled = true end
end)
function onCurlStalled(code) t.fail("no result may arrive, got " .. code) end
CurlAsset:createDownloader("onCurlStalled", base .. "/stall/4000"):downloadFile(dir, "curl.bin", 10, 600)

t.waitFor(function() return stalled end, function()
    -- Half the file is there and both transfers wait on the server: quit as a closed window does.
    print("TEST PASS (quitting during the stall)")
    cc.Director:getInstance():endToLua()
end, 60 * 50, "the stall")
