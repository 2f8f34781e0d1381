-- Verdicts for script tests: the process's exit code is the result (0 pass, 1 fail).
-- Usage: local t = require("testlib"); t.check(cond, "what"); t.eq(actual, expected, "what");
-- t.afterFrames(3, function() ... t.done() end); t.waitFor(function() return ready end, onReady, 300)

local M = {}

function M.fail(msg)
    print("TEST FAIL: " .. tostring(msg))
    os.exit(1)
end

function M.check(cond, msg)
    if not cond then M.fail(msg or "check failed") end
    return cond
end

function M.eq(actual, expected, msg)
    if actual ~= expected then
        M.fail(string.format("%s: expected %s (%s), got %s (%s)", msg or "eq", tostring(expected), type(expected),
                             tostring(actual), type(actual)))
    end
    return actual
end

function M.done()
    print("TEST PASS")
    os.exit(0)
end

-- Any Lua error in the test (in the main chunk or in a callback the engine makes) fails it.
function __G__TRACKBACK__(msg)
    print("TEST FAIL: lua error: " .. tostring(msg))
    print(debug.traceback("", 2))
    os.exit(1)
end

local function scheduler()
    return cc.Director:getInstance():getScheduler()
end

-- The ids of the script handlers the engine holds (the registry's handler table), as a set.
function M.handlerIds()
    local ids = {}
    for id in pairs(debug.getregistry()["toluafix_refid_function_mapping"] or {}) do ids[id] = true end
    return ids
end

-- How many script handlers the engine holds.
function M.handlerCount()
    local n = 0
    for _ in pairs(M.handlerIds()) do n = n + 1 end
    return n
end

-- Calls fn once a frame with the frame number (1, 2, ...) until fn returns true.
function M.everyFrame(fn)
    local frame = 0
    local entry
    entry = scheduler():scheduleScriptFunc(function()
        frame = frame + 1
        if fn(frame) then scheduler():unscheduleScriptEntry(entry) end
    end, 0, false)
    return entry
end

-- Calls fn once, n frames from now.
function M.afterFrames(n, fn)
    return M.everyFrame(function(frame)
        if frame < n then return false end
        fn()
        return true
    end)
end

-- Polls cond once a frame; calls fn when it holds, fails after limit frames (default 600).
function M.waitFor(cond, fn, limit, what)
    limit = limit or 600
    return M.everyFrame(function(frame)
        if cond() then
            fn()
            return true
        end
        if frame >= limit then M.fail("timed out after " .. limit .. " frames waiting for " .. (what or "a condition")) end
        return false
    end)
end

-- Fails the test when it has not ended after limit frames.
function M.giveUpAfter(limit, what)
    return M.afterFrames(limit, function() M.fail("no verdict after " .. limit .. " frames" .. (what and (": " .. what) or "")) end)
end

-- The whole file, or nil.
function M.readFile(path)
    local file = io.open(path, "rb")
    if not file then return nil end
    local bytes = file:read("*a")
    file:close()
    return bytes
end

-- A path of the host as the client names it. Under Wine the host's root is drive Z:, and the
-- client's own paths come back in that form.
function M.clientPath(path)
    if package.config:sub(1, 1) == "\\" and path:sub(1, 1) == "/" then return "Z:" .. path end
    return path
end

-- True when a file or a folder is at path (a link counts by what it points to). Asked through the
-- engine's FileUtils: scripts under Windows cannot start the host's tools.
function M.exists(path)
    local files = cc.FileUtils:getInstance()
    return files:isFileExist(path) or files:isDirectoryExist(path)
end

function M.writeFile(path, bytes)
    local file = assert(io.open(path, "wb"))
    file:write(bytes)
    file:close()
end

return M
