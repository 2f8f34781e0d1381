-- The database object: every method, exec and its callback, prepare, the result codes it keeps, and
-- closing (also from inside an exec callback, where the connection must still end up closed).
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raisesAt, a, text = C.ret, C.raisesAt, C.a, C.text
local mem, first = C.mem, C.first

local closedDb = "attempt to use closed sqlite database"

local function closed()
    local db = sqlite3.open_memory()
    db:close()
    return db
end

-- Every exec callback call as "ncols|v1,v2,...|n1,n2,...", values and names up to 3 columns.
local function execLog(db, sql)
    local log = {}
    local rc = db:exec(sql, function(_, n, values, names)
        local v, k = {}, {}
        for i = 1, 3 do
            v[i] = tostring(values[i])
            k[i] = tostring(names[i])
        end
        log[#log + 1] = n .. "|" .. table.concat(v, ",") .. "|" .. table.concat(k, ",")
        return 0
    end)
    return rc, table.concat(log, " ")
end

-- How exec ends and how many rows reached a callback that returns the value given.
local function execReturning(value, raisesError)
    local db = mem("CREATE TABLE n(x); INSERT INTO n VALUES (1),(2),(3)")
    local calls = 0
    local rc = db:exec("SELECT x FROM n", function()
        calls = calls + 1
        if raisesError then error("callback failed") end
        return value
    end)
    return rc, calls
end

local rows = {
    { "tostring of an open database", function() return tostring(sqlite3.open_memory()) end,
      ret(text("^sqlite database %(%w+%)$")) },
    { "tostring of a closed database", function() return tostring(closed()) end, ret("sqlite database (closed)") },
    { "the metatable is its own __index, __gc and __tostring readable", function()
        local db = sqlite3.open_memory()
        local mt = getmetatable(db)
        return mt.__index == mt, type(db.__gc), type(db.__tostring), mt.__metatable
    end, ret(true, "function", "function", nil) },
    { "__gc closes", function() local db = sqlite3.open_memory() db:__gc() return db:isopen() end, ret(false) },
    { "isopen", function() local db = sqlite3.open_memory() local o = db:isopen() db:close() return o, db:isopen() end,
      ret(true, false) },
    { "close answers 0 and closes open statements", function()
        local db = mem("CREATE TABLE x(a); INSERT INTO x VALUES (1),(2)")
        local stmt = db:prepare("SELECT a FROM x")
        stmt:step()
        local iter, temp = db:nrows("SELECT a FROM x")
        iter(temp)
        return db:close(), stmt:isopen(), temp:isopen(), db:isopen()
    end, ret(0, false, false, false) },
    { "close_vm(true) closes only iterator statements, and answers nothing", function()
        local db = mem("CREATE TABLE x(a); INSERT INTO x VALUES (1),(2)")
        local stmt = db:prepare("SELECT a FROM x")
        local _, temp = db:rows("SELECT a FROM x")
        local n = select("#", db:close_vm(true))
        return n, stmt:isopen(), temp:isopen()
    end, ret(0, true, false) },
    { "close_vm() closes every statement", function()
        local db = mem("CREATE TABLE x(a)")
        local stmt = db:prepare("SELECT a FROM x")
        local _, temp = db:rows("SELECT a FROM x")
        db:close_vm()
        return stmt:isopen(), temp:isopen(), db:isopen()
    end, ret(false, false, true) },

    { "exec: empty and comment-only SQL", function() local db = mem() return db:exec(""), db:exec("-- nothing") end, ret(0, 0) },
    { "exec: stops at the first failure, earlier statements stay done", function()
        local db = mem()
        local rc = db:exec("CREATE TABLE a(x); INSERT INTO nosuch VALUES (1); CREATE TABLE b(x)")
        return rc, db:errmsg(), first(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('a', 'b')")
    end, ret(1, "no such table: nosuch", 1) },
    { "exec: callback arguments (udata, ncols, values, names) and nothing more", function()
        local db = mem()
        local got
        db:exec("SELECT 1 AS one, 'two' AS two", function(...) got = { n = select("#", ...), ... } return 0 end, "u")
        return got.n, got[1], got[2], got[3], got[4]
    end, ret(4, "u", 2, { "1", "two" }, { "one", "two" }) },
    { "exec: udata is nil when omitted", function()
        local db = mem()
        local seen = "unset"
        db:exec("SELECT 1", function(u) seen = u return 0 end)
        return seen
    end, ret(nil) },
    { "exec: one values table and one names table for the whole call", function()
        local db = mem()
        local vs, ns = {}, {}
        db:exec("SELECT 1 UNION ALL SELECT 2; SELECT 3", function(_, _, v, n)
            vs[#vs + 1] = v
            ns[#ns + 1] = n
            return 0
        end)
        return #vs, vs[1] == vs[2] and vs[2] == vs[3], ns[1] == ns[2] and ns[2] == ns[3]
    end, ret(3, true, true) },
    { "exec: earlier keys stay, names freeze at the first row, NULL removes the key", function()
        return execLog(mem(), "SELECT 1 AS a, 2 AS b; SELECT 3 AS c; SELECT NULL AS d")
    end, ret(0, "2|1,2,nil|a,b,nil 1|3,2,nil|a,b,nil 1|nil,2,nil|a,b,nil") },
    { "exec: callback returning 0 runs every row", function() return execReturning(0) end, ret(0, 3) },
    { "exec: callback returning 0.5 goes on (truncated)", function() return execReturning(0.5) end, ret(0, 3) },
    { "exec: callback returning \"0\" goes on", function() return execReturning("0") end, ret(0, 3) },
    { "exec: callback returning 1.7 aborts", function() return execReturning(1.7) end, ret(4, 1) },
    { "exec: callback returning nothing aborts", function() return execReturning(nil) end, ret(4, 1) },
    { "exec: callback returning true aborts", function() return execReturning(true) end, ret(4, 1) },
    { "exec: callback returning false aborts", function() return execReturning(false) end, ret(4, 1) },
    { "exec: callback returning \"abc\" aborts", function() return execReturning("abc") end, ret(4, 1) },
    { "exec: an error in the callback aborts and is swallowed", function() return execReturning(0, true) end, ret(4, 1) },
    { "exec: abort message", function()
        local db = mem()
        db:exec("SELECT 1", function() return 1 end)
        return db:errcode(), db:errmsg()
    end, ret(4, "query aborted") },
    { "exec: nested exec in the callback", function()
        local db = mem("CREATE TABLE n(x); INSERT INTO n VALUES (1),(2)")
        local inner = 0
        local rc = db:exec("SELECT x FROM n", function()
            db:exec("SELECT x FROM n", function() inner = inner + 1 return 0 end)
            return 0
        end)
        return rc, inner
    end, ret(0, 4) },
    { "exec: SQL errors are answered, not raised", function() local db = mem() return db:exec("SELEC 1"), db:errmsg() end,
      ret(1, "near \"SELEC\": syntax error") },
    { "exec: a number as callback", function() mem():exec("SELECT 1", 5) end,
      raisesAt("bad argument #2 to 'exec' (function expected, got number)") },
    { "exec: a table as SQL", function() mem():exec({}) end, raisesAt("bad argument #1 to 'exec' (string expected, got table)") },
    { "exec: the callback runs on the coroutine that called exec", function()
        local db = mem()
        local co, seen
        co = coroutine.create(function() db:exec("SELECT 1", function() seen = coroutine.running() return 0 end) end)
        coroutine.resume(co)
        return seen == co
    end, ret(true) },
    { "execute is exec", function() return mem():execute("CREATE TABLE x(a)") end, ret(0) },

    { "prepare: the tail after the first statement", function()
        local db = mem()
        local s1, t1 = db:prepare("SELECT 1; SELECT 2")
        local s2, t2 = db:prepare("SELECT 1;  ")
        local s3, t3 = db:prepare("SELECT 1")
        return t1, t2, t3, s1:isopen() and s2:isopen() and s3:isopen()
    end, ret(" SELECT 2", "  ", "", true) },
    { "prepare: the tail ends at a zero byte", function() local _, tail = mem():prepare("SELECT 1; SELECT 2\0junk") return tail end,
      ret(" SELECT 2") },
    { "prepare: a compile error answers nil and the code only", function()
        local db = mem()
        local r = { n = 0 }
        r = { n = select("#", db:prepare("SELEC 1")), db:prepare("SELEC 1") }
        return r.n, r[1], r[2], db:errmsg()
    end, ret(2, nil, 1, "near \"SELEC\": syntax error") },
    { "prepare: empty SQL gives a closed statement", function()
        local stmt, tail = mem():prepare("  -- only a comment")
        return stmt:isopen(), tostring(stmt), tail
    end, ret(false, "sqlite virtual machine (closed)", "") },
    { "prepare: the closed statement of empty SQL raises", function() local stmt = mem():prepare("") stmt:step() end,
      raisesAt("calling 'step' on bad self (attempt to use closed sqlite virtual machine)") },
    { "prepare: no SQL", function() mem():prepare() end, raisesAt("bad argument #1 to 'prepare' (string expected, got no value)") },

    { "changes and total_changes; a SELECT leaves changes", function()
        local db = mem("CREATE TABLE x(a)")
        db:exec("INSERT INTO x VALUES (1),(2),(3)")
        local c1 = db:changes()
        db:exec("UPDATE x SET a = 0 WHERE a > 1")
        local c2 = db:changes()
        db:exec("SELECT * FROM x")
        return c1, c2, db:changes(), db:total_changes()
    end, ret(3, 2, 2, 5) },
    { "last_insert_rowid", function()
        local db = mem("CREATE TABLE x(a)")
        local before = db:last_insert_rowid()
        db:exec("INSERT INTO x(rowid, a) VALUES (41, 1)")
        return before, db:last_insert_rowid()
    end, ret(0, 41) },
    { "errcode and errmsg follow every call, 100 and 101 included", function()
        local db = mem()
        local r = { db:errcode(), db:errmsg() }
        local stmt = db:prepare("SELECT 1")
        stmt:step()
        r[3], r[4] = db:errcode(), db:errmsg()
        stmt:step()
        r[5], r[6] = db:errcode(), db:errmsg()
        db:prepare("SELEC")
        r[7], r[8] = db:error_code(), db:error_message()
        return unpack(r, 1, 8)
    end, ret(0, "not an error", 100, "another row available", 101, "no more rows available", 1, "near \"SELEC\": syntax error") },
    { "interrupt in an exec callback stops it with 9; later statements run", function()
        local db = mem("CREATE TABLE n(x); INSERT INTO n VALUES (1),(2),(3)")
        local calls = 0
        local rc = db:exec("SELECT x FROM n", function()
            calls = calls + 1
            local n = select("#", db:interrupt())
            return n
        end)
        local msg = db:errmsg()
        return rc, calls, msg, db:exec("SELECT x FROM n")
    end, ret(9, 1, "interrupted", 0) },
    { "db_filename of a file database", function()
        local path = C.file("named.db")
        local db = sqlite3.open(path)
        return db:db_filename("main")
    end, ret(text("[/\\]named%.db$")) },
    { "db_filename of memory, unused temp and an unknown name", function()
        local db = mem()
        return db:db_filename("main"), db:db_filename("temp"), db:db_filename("nosuch")
    end, ret("", nil, nil) },
    { "db_filename needs a name", function() mem():db_filename() end,
      raisesAt("bad argument #1 to 'db_filename' (string expected, got no value)") },
    { "get_ptr is a light userdata", function() return type(mem():get_ptr()) end, ret("userdata") },
    { "create_function: true, and false when SQLite refuses", function()
        local db = mem()
        local f = function() end
        return db:create_function("f", 1, f), db:create_function("g", 40000, f), db:create_function("h", -2, f),
            db:create_aggregate("agg", 1, f, f)
    end, ret(true, false, false, true) },
    { "busy_timeout answers nothing", function() return select("#", mem():busy_timeout(10)) end, ret(0) },
    { "busy_timeout needs a number", function() mem():busy_timeout() end,
      raisesAt("bad argument #1 to 'busy_timeout' (number expected, got no value)") },
}

if C.windows then
    rows[#rows + 1] = { "load_extension: refused on Windows", function() return mem():load_extension("ext.dll") end,
                        ret(false, a("string")) }
    rows[#rows + 1] = { "load_extension(): turning loading off answers true on Windows too", function()
        return mem():load_extension()
    end, ret(true) }
else
    rows[#rows + 1] = { "load_extension: a missing file", function() return mem():load_extension("/nonexistent/ext.so") end,
                        ret(false, text("/nonexistent/ext%.so")) }
    rows[#rows + 1] = { "load_extension(): turns loading off", function() return mem():load_extension() end, ret(true) }
    rows[#rows + 1] = { "load_extension with a name also turns on SQL's load_extension()", function()
        local db = mem()
        local before = db:exec("SELECT load_extension('/nonexistent/first.so')")
        local beforeMsg = db:errmsg()
        db:load_extension("/nonexistent/ext.so")
        local after = db:exec("SELECT load_extension('/nonexistent/second.so')")
        return before, beforeMsg, after, db:errmsg():find("/nonexistent/second.so", 1, true) ~= nil
    end, ret(1, "not authorized", 1, true) }
end

-- Every method but isopen raises on a closed database.
local calls = {
    close = {}, close_vm = {}, exec = { "SELECT 1" }, execute = { "SELECT 1" }, prepare = { "SELECT 1" },
    rows = { "SELECT 1" }, nrows = { "SELECT 1" }, urows = { "SELECT 1" }, changes = {}, total_changes = {},
    last_insert_rowid = {}, errcode = {}, error_code = {}, errmsg = {}, error_message = {}, interrupt = {},
    db_filename = { "main" }, get_ptr = {}, load_extension = {}, create_function = { "f", 0, print },
    create_aggregate = { "f", 0, print, print }, create_collation = { "c", print }, busy_handler = {}, busy_timeout = { 1 },
    progress_handler = {}, trace = {}, update_hook = {}, commit_hook = {}, rollback_hook = {},
}
local names = {}
for name in pairs(calls) do names[#names + 1] = name end
table.sort(names)
for _, name in ipairs(names) do
    local call = C.method(name)
    rows[#rows + 1] = { "closed database: " .. name, function() return call(closed(), unpack(calls[name])) end, raisesAt("calling '" .. name .. "' on bad self (" .. closedDb .. ")") }
end

-- Closing inside an exec callback: 5, the object is closed at once, exec runs to its end, and the
-- connection is really closed afterwards (its exclusive lock on the file is gone).
rows[#rows + 1] = { "close inside an exec callback", function()
    local path = C.file("close_in_callback.db")
    local db = sqlite3.open(path)
    db:exec("PRAGMA locking_mode = EXCLUSIVE; CREATE TABLE n(x); INSERT INTO n VALUES (1),(2),(3)")
    local codes, calls = {}, 0
    local rc = db:exec("SELECT x FROM n", function()
        calls = calls + 1
        if calls == 1 then codes[1] = db:close() codes[2] = db:isopen() end
        return 0
    end)
    local later = pcall(db.exec, db, "SELECT 1")
    local other = sqlite3.open(path)
    local otherRc = other:exec("SELECT x FROM n")
    other:close()
    return codes[1], codes[2], rc, calls, later, otherRc
end, ret(5, false, 0, 3, false, 0) }
rows[#rows + 1] = { "close inside an exec callback, then a callback uses the closed database", function()
    local db = mem("CREATE TABLE n(x); INSERT INTO n VALUES (1),(2)")
    local closeRc
    local rc = db:exec("SELECT x FROM n", function() closeRc = closeRc or db:close() db:changes() return 0 end)
    return closeRc, rc, db:isopen()
end, ret(5, 4, false) }

C.run("database", rows)
