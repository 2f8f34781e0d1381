-- The "game" module as the fishing game's scripts use it: error texts, conversions, chaining, the
-- threaded loaders' reports, and a fish node moved along a loaded path frame by frame.

local t = require("testlib")
local check, eq = t.check, t.eq

t.giveUpAfter(9000, "fish_game_module")

local function raises(expected, f, ...)
    local ok, message = pcall(f, ...)
    check(not ok, "no error for: " .. expected)
    eq(message, expected, "error text")
end

-- Path files: little-endian 32-bit floats, 12 bytes a point; group files prefix each path with its
-- byte length.
local function bytes32(u)
    return string.char(u % 256, math.floor(u / 256) % 256, math.floor(u / 65536) % 256, math.floor(u / 16777216) % 256)
end
local function float32(v)
    if v == 0 then return bytes32(0) end
    local sign = 0
    if v < 0 then sign, v = 1, -v end
    local m, e = math.frexp(v) -- v = m * 2^e, 0.5 <= m < 1
    local mantissa = math.floor((m * 2 - 1) * 8388608 + 0.5)
    return bytes32(sign * 2147483648 + (e + 126) * 8388608 + mantissa)
end
local function points(list)
    local parts = {}
    for _, p in ipairs(list) do parts[#parts + 1] = float32(p[1]) .. float32(p[2]) .. float32(p[3]) end
    return table.concat(parts)
end
local writable = cc.FileUtils:getInstance():getWritablePath()
local function write(name, data)
    local f = assert(io.open(writable .. name, "wb"))
    f:write(data)
    f:close()
    return writable .. name
end
local function ramp(n, first)
    local list = {}
    for i = 0, n - 1 do list[#list + 1] = {first + i, 2 * (first + i), 30} end
    return list
end
cc.FileUtils:getInstance():addSearchPath(writable)

local Manager = game.NewPathManager
local MathAide = game.MathAide
local mgr = Manager:GetInstance()
eq(Manager:GetInstance(), mgr, "one manager")
eq(tolua.type(mgr), "game.NewPathManager", "type name")

-- Count texts A and B, with the values after the first one.
raises("game.NewPathManager:SetScreen has wrong number of arguments: 1, was expecting 2 \n", mgr.SetScreen, mgr, 1)
raises("game.NewPathManager:GetInstance has wrong number of arguments: -1, was expecting 0\n ", Manager.GetInstance)
raises("game.MathAide:CalcAngle has wrong number of arguments: 3, was expecting 4\n ", MathAide.CalcAngle, 1, 0, 0, 0)
raises("game.MathAide:Factorial has wrong number of arguments: 2, was expecting 1\n ", MathAide.Factorial, MathAide, 1, 2)
raises("game.NewPathManager:SetNodePos has wrong number of arguments: 10, was expecting 11 \n",
    mgr.SetNodePos, mgr, 2, nil, 0, 1, 0, 0, 0, false, 0, 0)
raises("game.NewPathManager:LoadMutiPhasePathFiles has wrong number of arguments: 4, was expecting 1 \n",
    mgr.LoadMutiPhasePathFiles, mgr, {}, 1, 2, 3)
raises("game.NewPathManager:LoadSinglePhasePathFiles has wrong number of arguments: 0, was expecting 1 \n",
    mgr.LoadSinglePhasePathFiles, mgr)

-- Type texts.
raises("invalid arguments in function 'lua_game_fishgame2d_NewPathManager_SetNodePos'",
    mgr.SetNodePos, mgr, 2, nil, 0, 1, 0, 0, 0, "yes", 0, 0, 0)
raises("invalid arguments in function 'lua_game_fishgame2d_NewPathManager_SetNodePos'",
    mgr.SetNodePos, mgr, 2, {}, 0, 1, 0, 0, 0, false, 0, 0, 0)
raises("invalid arguments in function 'lua_game_fishgame2d_MathAide_CalcAngle'", MathAide.CalcAngle, MathAide, 1, 0, "x", 0)
raises("invalid arguments in function 'lua_game_fishgame2d_NewPathManager_LoadMutiPhasePathFile'",
    mgr.LoadMutiPhasePathFile, mgr, {})
raises("invalid arguments in function 'lua_game_fishgame2d_NewPathManager_ThreadLoadMutiPhasePathFiles'",
    mgr.ThreadLoadMutiPhasePathFiles, mgr, "not a table", function() check(false, "handler of a refused load") end)
raises("invalid 'cobj' in function 'lua_game_fishgame2d_NewPathManager_clearPathFile'", Manager.clearPathFile, Manager)

-- MathAide through the module; numeric strings convert.
eq(MathAide:CalcDistance(3, 4, 0, 0), 5, "CalcDistance")
eq(math.floor(MathAide:CalcAngle(0, 1, 0, 0) * 1e6), 3141592, "CalcAngle")
eq(MathAide:Factorial("5"), 120, "Factorial")
eq(MathAide:Combination(12, 6), 924, "Combination")
eq(MathAide:Combination(34, 0), 0, "Combination with a wrapped zero divisor")
eq(MathAide:Factorial(2147483647), 0, "Factorial of the largest int ends at once")

-- Conversions: a number as a file name, a table with mixed elements, nil as false.
write("101", points(ramp(5, 0)))
eq(mgr:LoadMutiPhasePathFile(101), mgr, "LoadMutiPhasePathFile returns the manager")
eq(mgr:GetFishPathDuration(2, 0, 101), 80, "the file named 101")
local group = bytes32(24) .. points(ramp(2, 0)) .. bytes32(0) .. bytes32(12) .. points(ramp(1, 50))
write("1.bin", group)
write("2", group)
write("3.bin", group)
mgr:LoadSinglePhasePathFiles({"1.bin", 2, true, "3.bin"})
eq(mgr:GetFishPathDuration(0, 1, 0), 32, "1.bin list 0")
eq(mgr:GetFishPathDuration(0, 2, 2), 16, "2 list 2")
eq(mgr:GetFishPathDuration(0, 3, 1), 0, "3.bin list 1 is empty")
eq(mgr:GetFishPathDuration(0, 3, 3), 20000, "3.bin has three lists")
-- Two and three values load the table without callbacks.
eq(mgr:LoadSinglePhaseGroupPathFiles({"1.bin"}, function() check(false, "callback of a list load") end), mgr, "two values")
eq(mgr:LoadMutiPhasePathFiles({"3.bin"}, nil, nil), mgr, "three values")
eq(mgr:GetFishPathDuration(1, 1, 2), 16, "group table filled")
eq(mgr:GetFishPathDuration(2, 0, 3), 16 * 4, "3.bin read as a point list: 48 bytes")

-- Placement through the binding, nil flip as false.
local node = cc.Node:create()
node:retain()
mgr:SetScreen(960, 640)
eq(mgr:SetNodePos(2, node, 0, 101, 32, 0, 0, nil, 0, 5, 6), mgr, "SetNodePos returns the manager")
eq(node:getPositionX(), 7, "unflipped x")
eq(node:getPositionY(), 10, "unflipped y")
eq(node:getRotation(), -30, "rotation")
mgr:SetNodePos(2, node, 0, 101, 32, 0, 0, true, 0, 5, 6)
eq(node:getPositionX(), 960 - 2 + 5, "flipped x")
eq(node:getRotation(), 150, "flipped rotation")
mgr:SetNodePos(2, nil, 0, 101, 32, 0, 0, false, 0, 0, 0)

-- Chaining, and the class table returned by Release.
eq(mgr:clearPathFile():SetScreen(960, 640), mgr, "clearPathFile():SetScreen()")
eq(mgr:GetFishPathDuration(2, 0, 101), 20000, "cleared")
eq(Manager:Release(), Manager, "Release returns the class table")
raises("invalid 'cobj' in function 'lua_game_fishgame2d_NewPathManager_SetScreen': the object is gone (released, kept past its frame without retain, or kept past the callback that was given it)", mgr.SetScreen, mgr, 1, 2)
mgr = Manager:GetInstance()
mgr:SetScreen(960, 640)

-- Threaded loads: reports on later frames, in order, then the fish swims its path frame by frame.
local pathLength = 30
local files = {}
for i = 1, 2 do files[i] = write((200 + i) .. ".bin", points(ramp(pathLength, i * 100))) end

-- A load's handler is let go after its last report, a refused load's at once: after 100 loads and 100
-- refused ones with each loader the engine holds as many handlers as before. (Each load starts a
-- thread, which under Wine on a loaded machine takes tens of milliseconds.)
local function loadHandlersAreLetGo()
    local pending = {}
    for _, load in ipairs({mgr.ThreadLoadMutiPhasePathFiles, mgr.ThreadLoadSinglePhaseGroupPathFiles,
                           mgr.ThreadLoadSinglePhasePathFiles}) do
        for _ = 1, 100 do pending[#pending + 1] = load end
    end
    local before, issued, finished = nil, 0, 0
    t.waitFor(function()
        -- Counted in the waiter's first frame, with the waiter itself among the handlers.
        before = before or t.handlerCount()
        -- Ten a frame: the threads come and go in small numbers.
        for _ = 1, math.min(10, #pending - issued) do
            issued = issued + 1
            local load = pending[issued]
            load(mgr, {files[1]}, function(_, _, done) finished = finished + (done and 1 or 0) end)
            check(not pcall(load, mgr, "not a table", function() t.fail("handler of a refused load") end),
                "a refused load raises")
        end
        return finished == #pending
    end, function()
        eq(t.handlerCount(), before, "handlers held after the loads")
        t.done()
    end, 6000, "the loads to finish")
end

local reports, otherReports = {}, {}
mgr:ThreadLoadMutiPhasePathFiles(files, function(loaded, total, finished)
    reports[#reports + 1] = loaded .. "/" .. total .. (finished and " done" or "")
end)
mgr:ThreadLoadSinglePhaseGroupPathFiles({}, function(loaded, total, finished)
    otherReports[#otherReports + 1] = loaded .. "/" .. total .. (finished and " done" or "")
end)
eq(#reports, 0, "reports come on a later frame")

t.waitFor(function() return reports[#reports] == "0/0 done" and otherReports[1] == "0/0 done" end, function()
    eq(table.concat(reports, ", "), "1/2, 2/2, 0/0 done", "threaded reports")
    eq(#otherReports, 1, "an empty list reports once")
    eq(mgr:GetFishPathDuration(2, 0, 202), pathLength * 16, "loaded path")
    -- One point per 16 ms: on frame k of the swim the fish is k * 16 ms along its path.
    t.everyFrame(function(k)
        k = k - 1
        node:setPosition(-1, -1)
        mgr:SetNodePos(2, node, 0, 202, k * 16, 0, 0, false, 0, 0, 0)
        if k < pathLength then
            eq(node:getPositionX(), 200 + k, "fish x at frame " .. k)
            eq(node:getPositionY(), 2 * (200 + k), "fish y at frame " .. k)
            return false
        end
        eq(node:getPositionX(), -1, "past its path the fish is left alone")
        node:release()
        loadHandlersAreLetGo()
        return true
    end)
end, 600, "the threaded loads")
