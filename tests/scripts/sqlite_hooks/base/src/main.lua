-- Hooks and handlers: update, commit, rollback, trace, progress and busy (with a second connection
-- holding the lock). Lua's 0 counts as true where a handler's answer is read.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raises, raisesAt = C.ret, C.raises, C.raisesAt
local mem, first = C.mem, C.first

-- Two connections to one file; the first holds an exclusive lock.
local function locked(name)
    local path = C.file(name)
    local holder = sqlite3.open(path)
    holder:exec("CREATE TABLE x(a); BEGIN EXCLUSIVE; INSERT INTO x VALUES (1)")
    return sqlite3.open(path), holder
end

-- The codes and messages of a query stopped or not by a progress handler answering answer.
local function progress(answer)
    local db = mem()
    local calls = 0
    db:progress_handler(1, function() calls = calls + 1 return answer end)
    local rc = db:exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 100) SELECT sum(n) FROM c")
    return rc, db:errmsg(), calls > 0
end

local function commitWith(answer)
    local db = mem("CREATE TABLE x(a)")
    local rolledBack = 0
    db:commit_hook(function() return answer end)
    db:rollback_hook(function() rolledBack = rolledBack + 1 end)
    local rc = db:exec("INSERT INTO x VALUES (1)")
    local msg = db:errmsg()
    db:commit_hook()
    return rc, msg, rolledBack, first(db, "SELECT count(*) FROM x")
end

local rows = {
    { "update_hook: op, database, table and rowid of each change; answers nothing", function()
        local db = mem("CREATE TABLE x(a)")
        local log = {}
        local n = select("#", db:update_hook(function(u, op, dbname, tname, rowid)
            log[#log + 1] = table.concat({ tostring(u), op, dbname, tname, rowid }, " ")
        end, "u"))
        db:exec("INSERT INTO x(rowid, a) VALUES (5, 1); UPDATE x SET a = 2; DELETE FROM x WHERE a = 2")
        return n, table.concat(log, ", ")
    end, ret(0, "u 18 main x 5, u 23 main x 5, u 9 main x 5") },
    { "update_hook: udata is nil when omitted; rowid past 2^53 is rounded", function()
        local db = mem("CREATE TABLE x(a)")
        local got
        db:update_hook(function(u, _, _, _, rowid) got = { u, rowid } end)
        db:exec("INSERT INTO x(rowid, a) VALUES (9007199254740993, 1)")
        return got[1], got[2]
    end, ret(nil, 9007199254740992) },
    { "update_hook: errors are ignored", function()
        local db = mem("CREATE TABLE x(a)")
        db:update_hook(function() error("in hook") end)
        return db:exec("INSERT INTO x VALUES (1)"), first(db, "SELECT count(*) FROM x")
    end, ret(0, 1) },
    { "update_hook(): removed; a new one replaces the old", function()
        local db = mem("CREATE TABLE x(a)")
        local calls = ""
        db:update_hook(function() calls = calls .. "a" end)
        db:update_hook(function() calls = calls .. "b" end)
        db:exec("INSERT INTO x VALUES (1)")
        db:update_hook()
        db:exec("INSERT INTO x VALUES (1)")
        return calls
    end, ret("b") },
    { "commit_hook: nil lets the commit through", function() return commitWith(nil) end, ret(0, "not an error", 0, 1) },
    { "commit_hook: false lets the commit through", function() return commitWith(false) end, ret(0, "not an error", 0, 1) },
    { "commit_hook: 0 is true and turns the commit into a rollback", function() return commitWith(0) end,
      ret(19, "constraint failed", 1, 0) },
    { "commit_hook: a raising hook lets the commit through", function()
        local db = mem("CREATE TABLE x(a)")
        db:commit_hook(function() error("in hook") end)
        return db:exec("INSERT INTO x VALUES (1)"), first(db, "SELECT count(*) FROM x")
    end, ret(0, 1) },
    { "commit_hook: udata", function()
        local db = mem("CREATE TABLE x(a)")
        local got
        db:commit_hook(function(u) got = u end, "cu")
        db:exec("INSERT INTO x VALUES (1)")
        return got
    end, ret("cu") },
    { "rollback_hook: fires on ROLLBACK with udata; answer and errors ignored", function()
        local db = mem("CREATE TABLE x(a)")
        local got = {}
        db:rollback_hook(function(u) got[#got + 1] = u error("ignored") end, "ru")
        local rc = db:exec("BEGIN; INSERT INTO x VALUES (1); ROLLBACK")
        return rc, table.concat(got, ","), first(db, "SELECT count(*) FROM x")
    end, ret(0, "ru", 0) },
    { "trace: each statement of an exec with its semicolon", function()
        local db = mem()
        local log = {}
        db:trace(function(u, sql) log[#log + 1] = tostring(u) .. ":" .. sql end, "t")
        db:exec("SELECT 1; SELECT 2")
        return table.concat(log, "|")
    end, ret("t:SELECT 1;|t:SELECT 2") },
    { "trace: bound values written in as literals", function()
        local db = mem()
        local log = {}
        db:trace(function(_, sql) log[#log + 1] = sql end)
        first(db, "SELECT ?, ?", "it's", 42)
        return log[1]
    end, ret("SELECT 'it''s', 42.0") },
    { "trace: errors are ignored", function()
        local db = mem()
        db:trace(function() error("in trace") end)
        return db:exec("SELECT 1")
    end, ret(0) },
    { "trace with a number", function() mem():trace(5) end,
      raisesAt("bad argument #1 to 'trace' (function expected, got number)") },
    { "update_hook with a table", function() mem():update_hook({}) end,
      raisesAt("bad argument #1 to 'update_hook' (function expected, got table)") },
    { "commit_hook with a string", function() mem():commit_hook("x") end,
      raisesAt("bad argument #1 to 'commit_hook' (function expected, got string)") },

    { "progress_handler: 0 is true and interrupts", function() return progress(0) end, ret(9, "interrupted", true) },
    { "progress_handler: false goes on", function() return progress(false) end, ret(0, "not an error", true) },
    { "progress_handler: nil goes on", function() return progress(nil) end, ret(0, "not an error", true) },
    { "progress_handler: an error interrupts", function()
        local db = mem()
        db:progress_handler(1, function() error("stop") end)
        return db:exec("SELECT 1"), db:errmsg()
    end, ret(9, "interrupted") },
    { "progress_handler: an iterator raises interrupted", function()
        local db = mem()
        db:progress_handler(1, function() return true end)
        for _ in db:rows("SELECT 1") do end
    end, raises("interrupted") },
    { "progress_handler: udata", function()
        local db = mem()
        local got
        db:progress_handler(1, function(u) got = u end, "pu")
        db:exec("SELECT 1")
        return got
    end, ret("pu") },
    { "progress_handler: n below 1 never calls", function()
        local db = mem()
        local calls = 0
        db:progress_handler(0, function() calls = calls + 1 return true end)
        return db:exec("SELECT 1"), calls
    end, ret(0, 0) },
    { "progress_handler() and progress_handler(nil) remove", function()
        local db = mem()
        db:progress_handler(1, function() return true end)
        db:progress_handler()
        local r1 = db:exec("SELECT 1")
        db:progress_handler(1, function() return true end)
        db:progress_handler(nil)
        return r1, db:exec("SELECT 1")
    end, ret(0, 0) },
    { "progress_handler(n, nil)", function() mem():progress_handler(1, nil) end,
      raisesAt("bad argument #2 to 'progress_handler' (function expected, got nil)") },
    { "progress_handler: a call that raises keeps the installed handler", function()
        local db = mem()
        db:progress_handler(1, function() return true end)
        local raised = {}
        for _, args in ipairs({ { 1, nil }, { "x", print }, { 0, false } }) do
            raised[#raised + 1] = tostring(pcall(db.progress_handler, db, args[1], args[2]))
        end
        return table.concat(raised, ","), db:exec("SELECT 1")
    end, ret("false,false,false", 9) },
    { "update_hook: a call that raises keeps the installed hook", function()
        local db = mem("CREATE TABLE x(a)")
        local calls = 0
        db:update_hook(function() calls = calls + 1 end)
        local ok = pcall(db.update_hook, db, 5)
        db:exec("INSERT INTO x VALUES (1)")
        return ok, calls
    end, ret(false, 1) },

    { "busy_handler: tries counted from 0; 0 is true; false gives up with 5", function()
        local db, holder = locked("busy.db")
        local tries = {}
        db:busy_handler(function(u, n)
            tries[#tries + 1] = tostring(u) .. n
            if n < 2 then return 0 end
            return false
        end, "b")
        local rc = db:exec("SELECT * FROM x")
        holder:exec("COMMIT")
        return rc, table.concat(tries, ","), db:exec("SELECT * FROM x")
    end, ret(5, "b0,b1,b2", 0) },
    { "busy_handler: an error gives up", function()
        local db, holder = locked("busy_error.db")
        local calls = 0
        db:busy_handler(function() calls = calls + 1 error("no") end)
        local rc = db:exec("SELECT * FROM x")
        holder:exec("COMMIT")
        return rc, calls
    end, ret(5, 1) },
    { "busy_handler(): removed", function()
        local db, holder = locked("busy_removed.db")
        local calls = 0
        db:busy_handler(function() calls = calls + 1 return calls < 3 end)
        db:busy_handler()
        local rc = db:exec("SELECT * FROM x")
        holder:exec("COMMIT")
        return rc, calls
    end, ret(5, 0) },
    { "busy_timeout removes the Lua handler", function()
        local db, holder = locked("busy_timeout.db")
        local calls = 0
        db:busy_handler(function() calls = calls + 1 return false end)
        db:busy_timeout(0)
        local rc = db:exec("SELECT * FROM x")
        holder:exec("COMMIT")
        return rc, calls
    end, ret(5, 0) },
    { "a step that meets the lock answers 5", function()
        local path = C.file("busy_step.db")
        local holder = sqlite3.open(path)
        holder:exec("CREATE TABLE x(a)")
        local db = sqlite3.open(path)
        local stmt = db:prepare("SELECT * FROM x")
        holder:exec("BEGIN EXCLUSIVE; INSERT INTO x VALUES (1)")
        local rc = stmt:step()
        holder:exec("COMMIT")
        return rc
    end, ret(5) },

    -- Closing from a hook during exec: as from an exec callback, 5 and closed at once.
    { "close inside an update hook during exec", function()
        local db = mem("CREATE TABLE x(a)")
        local closeRc
        db:update_hook(function() closeRc = closeRc or db:close() end)
        local rc = db:exec("INSERT INTO x VALUES (1); INSERT INTO x VALUES (2)")
        return closeRc, rc, db:isopen()
    end, ret(5, 0, false) },
}

C.run("hooks", rows)
