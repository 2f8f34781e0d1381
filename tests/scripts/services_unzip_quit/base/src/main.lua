-- A quit while an extraction runs: the client ends at once and cleanly (exit code 0, no sanitizer
-- report); the result that the worker posts after the main loop has ended is never delivered.
local t = require("testlib")
local work = os.getenv("TEST_WORK_DIR")
local target = work .. "/dest/huge.bin"

unZipAsync(work .. "/huge.zip", work .. "/dest", function() t.fail("a result after the quit began") end)
t.waitFor(function()
    local f = io.open(target, "rb")
    if not f then return false end
    local size = f:seek("end")
    f:close()
    return size > 0
end, function()
    local f = io.open(target, "rb")
    local size = f:seek("end")
    f:close()
    t.check(size < 400 * 1024 * 1024, "the extraction ended before the quit")
    print("quitting with " .. size .. " bytes extracted")
    cc.Director:getInstance():endToLua()
end, 3000, "the extraction to start writing")
