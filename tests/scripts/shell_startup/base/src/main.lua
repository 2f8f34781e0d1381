-- Start-up as the shell and the delegate leave it: the engine table, the folders, the frame size
-- from config.json (oriented to landscape) and the frame loop with a 1/60 s interval.
-- Any Lua error, also inside a callback, fails the test.
local testlib = require("testlib")
local failures = {}
local function check(ok, what)
    if not ok then failures[#failures + 1] = what end
end

local director = cc.Director:getInstance()
local files = cc.FileUtils:getInstance()
local workDir = os.getenv("TEST_WORK_DIR")

check(type(cc) == "table" and type(cc.Director) == "table", "the cc table")
check(math.abs(director:getAnimationInterval() - 1 / 60) < 1e-6, "animation interval 1/60")
local size = director:getWinSize()
check(size.width == 600 and size.height == 400, "frame 600x400, got " .. size.width .. "x" .. size.height)
check(files:getWritablePath() == testlib.clientPath(workDir) .. "/writable/", "writable path " .. files:getWritablePath())
check(files:isFileExist("config.json"), "config.json found through the search paths")
local paths = table.concat(files:getSearchPaths(), ";")
check(paths:find("debugruntime/", 1, true) ~= nil, "debugruntime search path in " .. paths)

local frames = 0
local startFrame = director:getTotalFrames()
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 3 then
        check(director:getTotalFrames() > startFrame, "frames advance")
        for _, failure in ipairs(failures) do print("FAIL: " .. failure) end
        print(#failures == 0 and "shell_startup passed" or "shell_startup failed")
        os.exit(#failures == 0 and 0 or 1)
    end
end, 0, false)
