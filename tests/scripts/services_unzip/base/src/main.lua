-- unZipAsync through the real client: every test archive extracted at once, one result per handler
-- (1 or 0, then 0) in a later frame, the files' bytes, nothing outside destDir, handler ids released
-- after their message, and the calls that are refused.
local t = require("testlib")
local work = os.getenv("TEST_WORK_DIR")
local cases = dofile(work .. "/archives/cases.lua")

local readFile = t.readFile

local handlerIds, handlerCount = t.handlerIds, t.handlerCount

-- What must be below root and nothing more, one path a line, for teardown.sh to compare with what
-- is there (a client under Wine cannot start the host's find).
local function expectListing(root, expected)
    local paths = {}
    for path in pairs(expected) do paths[#paths + 1] = path end
    table.sort(paths)
    t.writeFile(root .. ".expected", table.concat(paths, "\n") .. "\n")
end

local function checkCase(case, root)
    local expected = {["dest"] = true}
    for _, folder in ipairs(case.folders) do expected["dest/" .. folder] = true end
    for _, file in ipairs(case.files) do
        expected["dest/" .. file] = true
        local want = readFile(work .. "/archives/expected/" .. case.name .. "/" .. file)
        local got = readFile(root .. "/dest/" .. file)
        t.check(got ~= nil, case.name .. ": " .. file .. " missing")
        t.eq(#got, #want, case.name .. ": size of " .. file)
        t.check(got == want, case.name .. ": bytes of " .. file)
    end
    expectListing(root, expected)
end

-- Refused calls return nothing and take no handler id.
local before = handlerCount()
t.eq(select("#", unZipAsync("a.zip", work .. "/refused")), 0, "two arguments")
t.eq(select("#", unZipAsync("a.zip", work .. "/refused", function() end, 4)), 0, "four arguments")
t.eq(select("#", unZipAsync("a.zip", work .. "/refused", "no function")), 0, "no function")
t.eq(select("#", unZipAsync({}, work .. "/refused", function() end)), 0, "a table as the archive")
t.eq(handlerCount(), before, "refused calls take no handler id")

local results, pending, extractionIds = {}, #cases, {}
local known = handlerIds()
for _, case in ipairs(cases) do
    local root = work .. "/out/" .. case.name
    t.check(createDirectory(root), case.name .. ": folder")
    local started = unZipAsync(case.archive, root .. "/dest", function(result, second)
        t.check(results[case.name] == nil, case.name .. ": a second result")
        results[case.name] = {result, second}
        pending = pending - 1
    end)
    t.eq(started, true, case.name .. ": unZipAsync result")
    for id in pairs(handlerIds()) do
        if not known[id] then extractionIds[#extractionIds + 1] = id; known[id] = true end
    end
end
t.eq(#extractionIds, #cases, "one handler id per extraction")
t.eq(pending, #cases, "results come in later frames")

t.waitFor(function() return pending == 0 end, function()
    for _, case in ipairs(cases) do
        t.eq(results[case.name][1], case.result, case.name .. ": result")
        t.eq(results[case.name][2], 0, case.name .. ": second number")
        checkCase(case, work .. "/out/" .. case.name)
    end
    -- The last handler is released after its call returns: look a frame later.
    t.afterFrames(2, function()
        local ids = handlerIds()
        for _, id in ipairs(extractionIds) do t.check(not ids[id], "handler id " .. id .. " still held") end
        t.done()
    end)
end, 3000, "extraction results")
