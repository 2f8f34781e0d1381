-- Table-driven cases for the sqlite3 module: each row is {description, function, expected}, where
-- expected is ret(...) (the exact values returned), raises(value) (the exact error value) or
-- raisesAt(text) (a "chunk:line: " position, then exactly text). Every row runs; the failing ones are
-- listed and fail the test.
-- Usage: local C = require("sqlite_cases"); C.run("group", rows)

local t = require("testlib")

local M = {}

M.windows = package.config:sub(1, 1) == "\\"
-- Database files of a test go here, named as the client names them.
M.dir = t.clientPath(os.getenv("TEST_WORK_DIR")) .. "/writable/"

local Expect, Matcher = {}, {}

function M.ret(...)
    return setmetatable({ kind = "ret", n = select("#", ...), ... }, Expect)
end

function M.raises(value)
    return setmetatable({ kind = "raises", value = value }, Expect)
end

function M.raisesAt(text)
    return setmetatable({ kind = "raisesAt", value = text }, Expect)
end

-- A returned value that only has to satisfy a test (a type, a pattern).
function M.like(what, test)
    return setmetatable({ what = what, test = test }, Matcher)
end

function M.a(typeName)
    return M.like("a " .. typeName, function(v) return type(v) == typeName end)
end

function M.text(pattern)
    return M.like("text like " .. pattern, function(v) return type(v) == "string" and v:find(pattern) ~= nil end)
end

-- The text with a "chunk:line: " position in front (a chunk name may hold a drive letter's colon).
function M.prefixed(text)
    return M.like("\"<chunk>:<line>: " .. text .. "\"", function(v)
        return type(v) == "string" and #v > #text and v:sub(-#text) == text and v:sub(1, -#text - 1):find("^.*:%d+: $") ~= nil
    end)
end

local function show(v)
    if getmetatable(v) == Matcher then return v.what end
    if type(v) == "string" then return string.format("%q", v) end
    if type(v) == "number" and tonumber(tostring(v)) ~= v and v == v then return string.format("%.17g", v) end
    if type(v) ~= "table" then return tostring(v) end
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local parts = {}
    for _, k in ipairs(keys) do parts[#parts + 1] = "[" .. show(k) .. "]=" .. show(v[k]) end
    return "{" .. table.concat(parts, ", ") .. "}"
end
M.show = show

local function same(actual, expected)
    if getmetatable(expected) == Matcher then return expected.test(actual) end
    if type(expected) == "number" and expected ~= expected then return actual ~= actual end
    if type(expected) ~= "table" or type(actual) ~= "table" then return actual == expected end
    for k, v in pairs(expected) do
        if not same(actual[k], v) then return false end
    end
    for k in pairs(actual) do
        if expected[k] == nil then return false end
    end
    return true
end
M.same = same

local function showList(list, n)
    local parts = {}
    for i = 1, n do parts[i] = show(list[i]) end
    return "(" .. table.concat(parts, ", ") .. ")"
end

-- nil when the outcome is the expected one, else what went wrong.
local function judge(expected, ok, results)
    if expected.kind == "ret" then
        if not ok then return "raised " .. show(results[1]) end
        local good = results.n == expected.n
        for i = 1, expected.n do
            good = good and same(results[i], expected[i])
        end
        if not good then return "returned " .. showList(results, results.n) end
        return nil
    end
    if ok then return "returned " .. showList(results, results.n) .. " instead of raising" end
    local wanted = expected.kind == "raises" and expected.value or M.prefixed(expected.value)
    if not same(results[1], wanted) then return "raised " .. show(results[1]) end
    return nil
end

local function describe(expected)
    if expected.kind == "ret" then return "returns " .. showList(expected, expected.n) end
    if expected.kind == "raises" then return "raises " .. show(expected.value) end
    return "raises \"<chunk>:<line>: " .. expected.value .. "\""
end

-- Runs every row in order and ends the test: passed when no row failed.
function M.run(group, rows)
    local failed = {}
    for i, row in ipairs(rows) do
        local description, fn, expected = row[1], row[2], row[3]
        t.check(getmetatable(expected) == Expect, "row " .. i .. " (" .. tostring(description) .. ") has no expectation")
        print(string.format("[%s %d] %s", group, i, description))
        local results = { n = 0 }
        local packed = function(ok, ...) results = { n = select("#", ...), ... } return ok end
        local ok = packed(pcall(fn))
        local wrong = judge(expected, ok, results)
        if wrong then
            failed[#failed + 1] = string.format("[%s %d] %s: expected %s, %s", group, i, description, describe(expected), wrong)
            print("  FAILED: " .. failed[#failed])
        end
    end
    print(string.format("%s: %d rows, %d failed", group, #rows, #failed))
    for _, line in ipairs(failed) do print("ROW FAIL " .. line) end
    if #failed > 0 then t.fail(#failed .. " of " .. #rows .. " rows failed") end
    t.done()
end

-- A function calling the named method in method form (obj:name(...)), as scripts call it, so that
-- raised texts name it.
function M.method(name)
    return assert(loadstring("local obj = ... return obj:" .. name .. "(select(2, ...))"))
end

-- A memory database with the SQL run on it (which must succeed).
function M.mem(sql)
    local db = sqlite3.open_memory()
    if sql then
        local rc = db:exec(sql)
        if rc ~= 0 then error("set-up SQL failed (" .. rc .. "): " .. db:errmsg(), 2) end
    end
    return db
end

-- A fresh database file's path under the writable folder (any earlier file of that name removed).
function M.file(name)
    local path = M.dir .. name
    os.remove(path)
    os.remove(path .. "-journal")
    return path
end

-- The values of the first row of a query, through a prepared statement.
function M.first(db, sql, ...)
    local stmt = assert(db:prepare(sql))
    if select("#", ...) > 0 then stmt:bind_values(...) end
    local rc = stmt:step()
    if rc ~= 100 then
        local msg = db:errmsg()
        stmt:finalize()
        error("no row (" .. rc .. "): " .. msg, 2)
    end
    local values = { n = stmt:columns() }
    for i = 1, values.n do values[i] = stmt:get_value(i - 1) end
    stmt:finalize()
    return unpack(values, 1, values.n)
end

return M
