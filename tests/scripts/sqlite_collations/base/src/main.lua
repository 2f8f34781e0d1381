-- Collations written in Lua: ordering, how the function's answer is read, removal and refusal.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raisesAt = C.ret, C.raisesAt
local mem, first = C.mem, C.first

-- 'a' = 'b' and 'a' < 'b' under a collation answering what fn answers.
local function compare(fn)
    local db = mem()
    db:create_collation("c", fn)
    return first(db, "SELECT 'a' = 'b' COLLATE c, 'a' < 'b' COLLATE c")
end

local rows = {
    { "a collation orders a query, and create_collation answers nothing", function()
        local db = mem("CREATE TABLE w(s); INSERT INTO w VALUES ('b'), ('C'), ('a')")
        local n = select("#", db:create_collation("nocase2", function(x, y)
            x, y = x:lower(), y:lower()
            return x < y and -1 or (x > y and 1 or 0)
        end))
        local out = {}
        for s in db:urows("SELECT s FROM w ORDER BY s COLLATE nocase2") do out[#out + 1] = s end
        return n, table.concat(out)
    end, ret(0, "abC") },
    { "the function gets two strings", function()
        local db = mem()
        local types
        db:create_collation("c", function(x, y) types = type(x) .. "," .. type(y) return 0 end)
        first(db, "SELECT 'x' = 'y' COLLATE c")
        return types
    end, ret("string,string") },
    { "-1 and 1 order", function() return compare(function(x, y) return x < y and -1 or 1 end) end, ret(0, 1) },
    { "a numeric string is read as its number", function() return compare(function(x, y) return x < y and "-1" or "1" end) end,
      ret(0, 1) },
    { "-0.5 truncates to equal", function() return compare(function() return -0.5 end) end, ret(1, 0) },
    { "nil is equal", function() return compare(function() return nil end) end, ret(1, 0) },
    { "a non-number is equal", function() return compare(function() return "abc" end) end, ret(1, 0) },
    { "an error is equal", function() return compare(function() error("in collation") end) end, ret(1, 0) },
    { "nil removes the collation", function()
        local db = mem()
        db:create_collation("c", function() return 0 end)
        db:create_collation("c", nil)
        local stmt, code = db:prepare("SELECT 'a' = 'b' COLLATE c")
        return stmt, code, db:errmsg()
    end, ret(nil, 1, "no such collation sequence: c") },
    { "a number instead of a function", function() mem():create_collation("c", 5) end,
      raisesAt("create_collation: function or nil expected") },
}

C.run("collations", rows)
