-- Values both ways: Lua numbers bind as REAL, booleans as INTEGER, NaN as NULL; integers past 2^53
-- come back rounded; texts and blobs keep every byte, except in exec callbacks, which get C strings.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raisesAt = C.ret, C.raisesAt
local mem, first = C.mem, C.first

-- Every value of the first row as the exec callback sees it (nil as "nil").
local function execText(sql)
    local got
    local rc = mem():exec(sql, function(_, n, values)
        got = {}
        for i = 1, n do got[i] = values[i] == nil and "nil" or values[i] end
        return 0
    end)
    return rc, unpack(got)
end

local function bindError(bind)
    return function() bind(mem():prepare("SELECT ?, ?")) end
end

local rows = {
    { "a bound 5 divides as REAL", function() return first(mem(), "SELECT ?1 / 2", 5) end, ret(2.5) },
    { "typeof and quote of a bound 5", function() return first(mem(), "SELECT typeof(?1), quote(?1)", 5) end,
      ret("real", "5.0") },
    { "a bound 5 in TEXT, INTEGER and untyped columns", function()
        local db = mem("CREATE TABLE c(t TEXT, i INTEGER, n NUMERIC, u)")
        local stmt = db:prepare("INSERT INTO c VALUES (?, ?, ?, ?)")
        stmt:bind_values(5, 5, 5, 5)
        stmt:step()
        stmt:finalize()
        return first(db, "SELECT t, typeof(i), i, typeof(n), typeof(u), u FROM c")
    end, ret("5.0", "integer", 5, "integer", "real", 5) },
    { "NaN binds as NULL", function() return first(mem(), "SELECT typeof(?)", 0 / 0) end, ret("null") },
    { "infinity binds as REAL", function() return first(mem(), "SELECT typeof(?1), ?1", math.huge) end, ret("real", math.huge) },
    { "booleans bind as INTEGER 1 and 0", function()
        return first(mem(), "SELECT typeof(?1), ?1, typeof(?2), ?2", true, false)
    end, ret("integer", 1, "integer", 0) },
    { "nil binds as NULL", function()
        local stmt = mem():prepare("SELECT typeof(?)")
        stmt:bind(1, nil)
        stmt:step()
        return stmt:get_value(0)
    end, ret("null") },
    { "a bound text keeps its zero bytes", function() return first(mem(), "SELECT ?1, typeof(?1), length(CAST(?1 AS BLOB))", "a\0b") end,
      ret("a\0b", "text", 3) },
    { "a bound text is not checked as UTF-8", function() return first(mem(), "SELECT hex(?)", "\255\254") end, ret("FFFE") },
    { "a bound 2^53 + 2 goes in as REAL", function() return first(mem(), "SELECT typeof(?1), ?1 = 9007199254740994", 2 ^ 53 + 2) end,
      ret("real", 1) },
    { "integers past 2^53 come back rounded", function()
        return first(mem(), "SELECT 9007199254740993, 9223372036854775807, -9223372036854775808")
    end, ret(9007199254740992, 2 ^ 63, -2 ^ 63) },
    { "INTEGER, REAL, TEXT, BLOB and NULL as Lua values", function()
        return first(mem(), "SELECT 42, 0.5, 'text', X'00410042', X'', NULL, 1e999")
    end, ret(42, 0.5, "text", "\0A\0B", "", nil, math.huge) },
    { "a text with a zero byte from SQL", function() return first(mem(), "SELECT 'a' || char(0) || 'b'") end, ret("a\0b") },
    { "last_insert_rowid past 2^53 is rounded", function()
        local db = mem("CREATE TABLE x(a); INSERT INTO x(rowid, a) VALUES (9007199254740993, 1)")
        return db:last_insert_rowid()
    end, ret(9007199254740992) },
    { "a large rowid read back", function()
        local db = mem("CREATE TABLE x(a); INSERT INTO x(rowid, a) VALUES (9223372036854775807, 1)")
        return first(db, "SELECT rowid FROM x")
    end, ret(2 ^ 63) },

    { "exec callback: integers as exact decimal text", function() return execText("SELECT 9223372036854775807, -1") end,
      ret(0, "9223372036854775807", "-1") },
    { "exec callback: reals in SQLite's text form", function() return execText("SELECT 5.0, 0.1, 1e20") end,
      ret(0, "5.0", "0.1", "1.0e+20") },
    { "exec callback: a bound-as-REAL value stored in TEXT reads \"5.0\"", function()
        local db = mem("CREATE TABLE c(t TEXT)")
        local stmt = db:prepare("INSERT INTO c VALUES (?)")
        stmt:bind_values(5)
        stmt:step()
        stmt:finalize()
        local got
        db:exec("SELECT t FROM c", function(_, _, v) got = v[1] return 0 end)
        return got
    end, ret("5.0") },
    { "exec callback: texts and blobs cut at the first zero byte", function()
        return execText("SELECT X'00410042', 'a' || char(0) || 'b', X'4142'")
    end, ret(0, "", "a", "AB") },
    { "exec callback: NULL is nil", function() return execText("SELECT NULL, 1") end, ret(0, "nil", "1") },

    { "bind: a table", bindError(function(s) s:bind(1, {}) end), raisesAt("index (1) - invalid data type for bind (table)") },
    { "bind: a function", bindError(function(s) s:bind(2, print) end),
      raisesAt("index (2) - invalid data type for bind (function)") },
    { "bind: a thread", bindError(function(s) s:bind(1, coroutine.create(function() end)) end),
      raisesAt("index (1) - invalid data type for bind (thread)") },
    { "bind: a userdata", bindError(function(s) s:bind(1, newproxy()) end),
      raisesAt("index (1) - invalid data type for bind (userdata)") },
    { "bind: a light userdata", bindError(function(s) s:bind(1, mem():get_ptr()) end),
      raisesAt("index (1) - invalid data type for bind (userdata)") },
    { "bind_values: a function second", bindError(function(s) s:bind_values("x", print) end),
      raisesAt("index (2) - invalid data type for bind (function)") },
    { "bind_names: a table value", function() mem():prepare("SELECT :a"):bind_names({ a = {} }) end,
      raisesAt("index (1) - invalid data type for bind (table)") },
}

C.run("values", rows)
