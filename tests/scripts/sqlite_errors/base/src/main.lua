-- The exact texts raised, as Lua 5.1's auxiliary library makes them: "calling 'm' on bad self" for a
-- method call, "bad argument #k to 'name'" otherwise (k counting self, name '?' from a bare pcall), and
-- a "chunk:line: " position only when the caller is Lua code.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raises, raisesAt = C.ret, C.raises, C.raisesAt
local mem = C.mem

local function closedDb()
    local db = mem()
    db:close()
    return db
end

local function finalized()
    local stmt = mem():prepare("SELECT 1")
    stmt:finalize()
    return stmt
end

local rows = {
    { "close twice", function() local db = mem() db:close() db:close() end,
      raisesAt("calling 'close' on bad self (attempt to use closed sqlite database)") },
    { "close twice through a bare pcall", function() return pcall(closedDb().close, closedDb()) end,
      ret(false, "bad argument #1 to '?' (attempt to use closed sqlite database)") },
    { "a closed database in dot form", function() local db = closedDb() db.exec(db, "SELECT 1") end,
      raisesAt("bad argument #1 to 'exec' (attempt to use closed sqlite database)") },
    { "a table as self in dot form", function() local db = mem() db.exec({}, "x") end,
      raisesAt("bad argument #1 to 'exec' (:sqlite3 expected, got table)") },
    { "a statement as database", function() local db = mem() db.exec(db:prepare("SELECT 1"), "x") end,
      raisesAt("bad argument #1 to 'exec' (:sqlite3 expected, got userdata)") },
    { "a database as statement", function() local db = mem() local s = db:prepare("SELECT 1") s.step(db) end,
      raisesAt("bad argument #1 to 'step' (:sqlite3:vm expected, got userdata)") },
    { "no self", function() local db = mem() db.changes() end, raisesAt("bad argument #1 to 'changes' (:sqlite3 expected, got no value)") },
    { "a local name for the function", function() local db = mem() local run = db.exec run(db) end,
      raisesAt("bad argument #2 to 'run' (string expected, got no value)") },
    { "method form counts arguments without self", function() mem():exec("x", 5) end,
      raisesAt("bad argument #2 to 'exec' (function expected, got number)") },
    { "a bare pcall of a module function names '?'", function() return pcall(sqlite3.open) end,
      ret(false, "bad argument #1 to '?' (string expected, got no value)") },
    { "a bare pcall gets no position", function() local db = mem() return pcall(db.exec, db, {}) end,
      ret(false, "bad argument #2 to '?' (string expected, got table)") },
    { "module function called from Lua", function() sqlite3.complete() end,
      raisesAt("bad argument #1 to 'complete' (string expected, got no value)") },
    { "a finalized statement", function() finalized():step() end,
      raisesAt("calling 'step' on bad self (attempt to use closed sqlite virtual machine)") },
    { "a statement of a closed database", function()
        local db = mem()
        local stmt = db:prepare("SELECT 1")
        db:close()
        stmt:get_names()
    end, raisesAt("calling 'get_names' on bad self (attempt to use closed sqlite virtual machine)") },
    { "isopen and tostring work on closed objects", function()
        local db, stmt = closedDb(), finalized()
        return db:isopen(), stmt:isopen(), tostring(db), tostring(stmt)
    end, ret(false, false, "sqlite database (closed)", "sqlite virtual machine (closed)") },
    { "a context as statement", function()
        local db = mem()
        db:create_function("f", 0, function(ctx) ctx.result(db, 1) end)
        local stmt = db:prepare("SELECT f()")
        return stmt:step(), db:errmsg()
    end, ret(1, C.prefixed("bad argument #1 to 'result' (:sqlite3:ctx expected, got userdata)")) },
    { "misuse of function", function() mem():prepare("SELECT 1"):get_values() end, raisesAt("misuse of function") },
    { "index out of range without a row", function() mem():prepare("SELECT 1"):get_name(0) end,
      raisesAt("index out of range [0..-1]") },
    { "bind index out of range", function() mem():prepare("SELECT ?"):bind(2, 1) end, raisesAt("bind index out of range [1..1]") },
    { "invalid data type for bind", function() mem():prepare("SELECT ?"):bind(1, {}) end,
      raisesAt("index (1) - invalid data type for bind (table)") },
    { "incorrect number of parameters", function() mem():prepare("SELECT ?"):bind_values() end,
      raisesAt("incorrect number of parameters to bind (0 given, 1 to bind)") },
    { "an iterator's SQL error has no position", function() mem():rows("SELEC") end, raises("near \"SELEC\": syntax error") },
    { "iterator bind count", function() mem():rows("SELECT ?", 1, 2) end,
      raisesAt("Required either 1 parameters or a single table, got 2.") },
    { "invalid result type", function()
        local db = mem()
        db:create_function("f", 0, function(ctx) ctx:result(print) end)
        db:exec("SELECT f()")
        return db:errmsg()
    end, ret(C.prefixed("invalid result type userdata")) },
    { "create_collation with a table", function() mem():create_collation("c", {}) end,
      raisesAt("create_collation: function or nil expected") },
    { "the read-only module has no position", function() sqlite3.nosuch = 1 end, raises("attempt to change readonly table") },
    { "the read-only module through a bare pcall", function() return pcall(rawget(sqlite3, "__newindex"), sqlite3, "k", 1) end,
      ret(false, "attempt to change readonly table") },
}

C.run("errors", rows)
