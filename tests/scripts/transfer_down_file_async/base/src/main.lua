-- downFileAsync end to end against the test HTTP server: each download's messages arrive in order,
-- progress in rising even percentages (never 0), the final code last and alone, the file's bytes kept.
local t = require("testlib")
local http = require("httptest")

t.giveUpAfter(60 * 60, "downloads")
local base = http.base()
local dir = os.getenv("TEST_WORK_DIR") .. "/writable/dl"

-- Refusals: no result, no download.
t.eq(select("#", downFileAsync(base .. "/bytes/10", "refused.bin", dir, 5)), 0, "a non-function handler")
t.eq(select("#", downFileAsync(base .. "/bytes/10", "refused.bin", dir)), 0, "three arguments")
t.eq(select("#", downFileAsync(base .. "/bytes/10", "refused.bin", dir, function() end, 1)), 0, "five arguments")

local size = 700001
local cases = {
    { url = base .. "/bytes/" .. size, file = "big.bin", dir = dir, final = { 3, 0 }, bytes = http.body(size), full = true },
    { url = base .. "/chunked/3000", file = "chunked.bin", dir = dir .. "/", final = { 3, 0 }, bytes = http.body(3000), silent = true },
    { url = base .. "/missing", file = "missing.txt", dir = dir .. "/sub/deeper", final = { 7, 93 }, bytes = "no such file: /missing\n" },
    { url = base .. "/redirect/2", file = "moved.bin", dir = dir, final = { 3, 0 }, bytes = http.body(1000) },
}
for _, c in ipairs(cases) do
    c.messages = {}
    local started = downFileAsync(c.url, c.file, c.dir, function(...)
        t.eq(select("#", ...), 2, "two integers")
        local code, value = ...
        t.check(not c.ended, c.file .. ": nothing after the final message")
        if code ~= 1 then
            c.ended = true
            -- The file is complete and closed when the final message comes.
            t.eq(http.read(c.dir:gsub("/$", "") .. "/" .. c.file), c.bytes, c.file .. " bytes")
        end
        c.messages[#c.messages + 1] = { code, value }
    end)
    t.eq(started, true, "downFileAsync returns true")
end

local function allEnded()
    for _, c in ipairs(cases) do
        if not c.ended then return false end
    end
    return true
end

t.waitFor(allEnded, function()
    for _, c in ipairs(cases) do
        local last = c.messages[#c.messages]
        t.eq(last[1], c.final[1], c.file .. " final code")
        t.eq(last[2], c.final[2], c.file .. " final value")
        local previous = 0
        for i = 1, #c.messages - 1 do
            local code, value = c.messages[i][1], c.messages[i][2]
            t.eq(code, 1, c.file .. " progress code")
            t.check(value % 2 == 0 and value > previous, c.file .. ": even and rising, got " .. value)
            previous = value
        end
        if c.full then t.eq(previous, 100, c.file .. " ends at 100") end
        if c.silent then t.eq(#c.messages, 1, c.file .. ": no length, no progress") end
    end
    -- A few more frames: no late message, and the refused calls made no file.
    t.afterFrames(10, function()
        t.eq(http.read(dir .. "/refused.bin"), nil, "refused calls download nothing")
        t.done()
    end)
end, 60 * 50, "the final messages")
