-- The sqlite3 module misused from inside its own callbacks and through the garbage collector: every
-- case must end in a return code or a Lua error, never a crash, and the closed connections must really
-- close (the sanitized build fails on a leak).
local t = require("testlib")
local check, eq = t.check, t.eq

local dir = os.getenv("TEST_WORK_DIR") .. "/writable/"
local files = 0
local function fileDb()
    files = files + 1
    local path = dir .. "misuse" .. files .. ".db"
    return assert(sqlite3.open(path)), path
end

local function memDb()
    local db = sqlite3.open_memory()
    check(db:exec("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3)") == sqlite3.OK, "fixture")
    return db
end

local function raises(fn, pattern, what)
    local ok, err = pcall(fn)
    check(not ok, what .. ": did not raise")
    check(tostring(err):find(pattern, 1, true) ~= nil, what .. ": " .. tostring(err))
end

-- The database object is closed, and further use says so.
local function isClosed(db, what)
    eq(db:isopen(), false, what .. ": isopen")
    eq(tostring(db), "sqlite database (closed)", what .. ": tostring")
    raises(function() db:exec("SELECT 1") end, "attempt to use closed sqlite database", what .. ": use after close")
end

-- close() from inside each kind of callback, while SQLite still runs a statement on the connection:
-- 5, the object is closed at once and the connection when the statement's call returns.
local closeCases = {
    { "exec callback", function(db)
        local codes, rows = {}, 0
        local rc = db:exec("SELECT x FROM t; SELECT 9", function()
            rows = rows + 1
            if rows == 1 then codes[#codes + 1] = db:close() end
            return 0
        end)
        eq(codes[1], 5, "close inside exec")
        eq(rc, sqlite3.OK, "exec goes on to the end")
        eq(rows, 4, "rows after the close")
    end },
    { "exec callback, closed twice", function(db)
        local rc = db:exec("SELECT x FROM t", function() db:close() return 0 end)
        eq(rc, sqlite3.ABORT, "the second row's close raises, which aborts")
    end },
    { "SQL function during step", function(db)
        local code
        db:create_function("shut", 0, function(ctx) code = db:close(); ctx:result(7) end)
        local stmt = db:prepare("SELECT shut(), x FROM t")
        eq(stmt:step(), sqlite3.ROW, "the step that closed returns its row")
        eq(code, 5, "close inside a function")
        raises(function() stmt:step() end, "attempt to use closed sqlite virtual machine", "statement after close")
        eq(stmt:isopen(), false, "statement closed")
    end },
    { "SQL function during a loop", function(db)
        local code, seen = nil, 0
        db:create_function("shut", 1, function(ctx, x) if x == 2 then code = db:close() end ctx:result(x) end)
        raises(function() for _ in db:urows("SELECT shut(x) FROM t") do seen = seen + 1 end end,
               "attempt to use closed sqlite virtual machine", "loop after close")
        eq(code, 5, "close inside a loop's function")
        eq(seen, 2, "rows before the loop noticed")
    end },
    { "aggregate step", function(db)
        local code
        db:create_aggregate("shut", 1, function() if not code then code = db:close() end end,
                            function(ctx) ctx:result(1) end)
        eq(db:exec("SELECT shut(x) FROM t"), sqlite3.OK, "exec of the aggregate")
        eq(code, 5, "close inside an aggregate step")
    end },
    { "aggregate final", function(db)
        local code
        db:create_aggregate("shut", 1, function() end, function(ctx) code = db:close(); ctx:result(1) end)
        local stmt = db:prepare("SELECT shut(x) FROM t")
        eq(stmt:step(), sqlite3.ROW, "step of the aggregate")
        eq(code, 5, "close inside an aggregate final")
    end },
    { "collation", function(db)
        local code
        db:create_collation("shut", function(a, b)
            if not code then code = db:close() end
            return a < b and -1 or (a > b and 1 or 0)
        end)
        local stmt = db:prepare("SELECT x FROM t ORDER BY CAST(x AS TEXT) COLLATE shut")
        eq(stmt:step(), sqlite3.ROW, "sorted step")
        eq(code, 5, "close inside a collation")
    end },
    { "update hook during step", function(db)
        local code
        db:update_hook(function() code = code or db:close() end)
        local stmt = db:prepare("UPDATE t SET x = x + 1")
        eq(stmt:step(), sqlite3.DONE, "update step")
        eq(code, 5, "close inside the update hook")
    end },
    { "update hook during exec", function(db)
        local code
        db:update_hook(function() code = code or db:close() end)
        eq(db:exec("DELETE FROM t WHERE x > 0"), sqlite3.OK, "delete")
        eq(code, 5, "close inside the update hook")
    end },
    { "commit hook", function(db)
        local code
        db:commit_hook(function() code = db:close() return false end)
        eq(db:exec("INSERT INTO t VALUES (4)"), sqlite3.OK, "insert commits")
        eq(code, 5, "close inside the commit hook")
    end },
    { "rollback hook", function(db)
        local code
        db:rollback_hook(function() code = db:close() end)
        eq(db:exec("BEGIN; INSERT INTO t VALUES (4); ROLLBACK"), sqlite3.OK, "rollback")
        eq(code, 5, "close inside the rollback hook")
    end },
    { "progress handler", function(db)
        local code
        db:progress_handler(1, function() code = code or db:close() return false end)
        eq(db:exec("SELECT count(*) FROM t"), sqlite3.OK, "query under the handler")
        eq(code, 5, "close inside the progress handler")
    end },
    { "trace", function(db)
        local code
        db:trace(function() code = code or db:close() end)
        local stmt = db:prepare("SELECT x FROM t")
        eq(stmt:step(), sqlite3.ROW, "traced step")
        eq(code, 5, "close inside trace")
    end },
    { "close_vm and manual __gc inside a function", function(db)
        db:create_function("shut", 0, function(ctx) db:close_vm(); db:__gc(); ctx:result(1) end)
        local stmt = db:prepare("SELECT shut()")
        eq(stmt:step(), sqlite3.ROW, "step")
        raises(function() stmt:step() end, "attempt to use closed sqlite virtual machine", "statement after close_vm")
    end },
}

for _, case in ipairs(closeCases) do
    local db = memDb()
    local ptr = db:get_ptr()
    case[2](db)
    isClosed(db, case[1])
    -- Really closed once the statement's call returned: the pointer names no connection any more.
    raises(function() sqlite3.open_ptr(ptr) end, "not a valid SQLite3 pointer", case[1] .. ": connection")
end

-- From a loop body nothing runs on the connection: close really closes (0).
do
    local db = memDb()
    local code
    raises(function() for _ in db:nrows("SELECT x FROM t") do code = code or db:close() end end,
           "attempt to use closed sqlite virtual machine", "loop after close in its body")
    eq(code, sqlite3.OK, "close from a loop body")
end

-- The busy handler: a second connection waits for the first one's write lock.
do
    local holder, path = fileDb()
    check(holder:exec("CREATE TABLE t(x); BEGIN IMMEDIATE; INSERT INTO t VALUES (1)") == sqlite3.OK, "lock held")
    local waiter = sqlite3.open(path)
    local code, tries = nil, 0
    waiter:busy_handler(function(_, n)
        tries = n + 1
        code = code or waiter:close()
        return n < 2
    end)
    eq(waiter:exec("INSERT INTO t VALUES (2)"), sqlite3.BUSY, "write while locked")
    eq(code, 5, "close inside the busy handler")
    eq(tries, 1, "the closed connection has no handler any more")
    isClosed(waiter, "busy handler")
    eq(holder:exec("COMMIT"), sqlite3.OK, "the holder goes on")
    holder:close()
end

-- A statement finalized, stepped or reset from inside its own function.
do
    local db = memDb()
    local stmt
    local codes = {}
    db:create_function("self", 0, function(ctx)
        codes.step = stmt:step()
        codes.reset = stmt:reset()
        codes.finalize = stmt:finalize()
        ctx:result(1)
    end)
    stmt = db:prepare("SELECT self()")
    eq(stmt:step(), sqlite3.ROW, "the outer step")
    eq(codes.step, sqlite3.MISUSE, "a step inside the step")
    eq(codes.reset, sqlite3.BUSY, "a reset inside the step")
    eq(codes.finalize, sqlite3.BUSY, "a finalize inside the step")
    eq(stmt:isopen(), false, "finalized when its step returned")
    raises(function() stmt:finalize() end, "attempt to use closed sqlite virtual machine", "second finalize")
    check(db:close() == sqlite3.OK, "nothing left open")
end

-- Callbacks that raise: codes and messages, never an escape.
do
    local db = memDb()
    db:create_function("boom", 0, function() error("bad thing", 0) end)
    local stmt = db:prepare("SELECT boom()")
    eq(stmt:step(), sqlite3.ERROR, "function error steps to 1")
    eq(db:errmsg(), "bad thing", "function error message")
    eq(stmt:finalize(), sqlite3.ERROR, "finalize gives the step's error")
    db:create_function("table_error", 0, function() error({}) end)
    eq(db:exec("SELECT table_error()"), sqlite3.ERROR, "non-string error")
    eq(db:errmsg(), "", "non-string error message")
    raises(function() for _ in db:rows("SELECT boom()") do end end, "bad thing", "loop over a failing function")
    db:create_aggregate("bad_final", 1, function() end, function() error("final failed", 0) end)
    eq(db:exec("SELECT bad_final(x) FROM t"), sqlite3.ERROR, "aggregate final error")
    eq(db:exec("SELECT x FROM t", function() error("callback failed") end), sqlite3.ABORT, "exec callback error")
    db:create_collation("bad", function() error("collation failed") end)
    eq(db:exec("SELECT x FROM t ORDER BY x COLLATE bad"), sqlite3.OK, "collation error counts as equal")
    db:update_hook(function() error("hook failed") end)
    db:commit_hook(function() error("hook failed") end)
    db:rollback_hook(function() error("hook failed") end)
    db:trace(function() error("hook failed") end)
    eq(db:exec("INSERT INTO t VALUES (4)"), sqlite3.OK, "hook errors are ignored")
    db:progress_handler(1, function() error("progress failed") end)
    eq(db:exec("SELECT count(*) FROM t"), sqlite3.INTERRUPT, "progress error interrupts")
    db:progress_handler()
    db:close()
end

-- A function context kept after its call.
do
    local db = memDb()
    local kept, aggregate
    db:create_function("keep", 0, function(ctx) kept = ctx; ctx:result(1) end)
    db:create_aggregate("keep_group", 1, function(ctx) aggregate = ctx end, function(ctx) ctx:result(1) end)
    eq(db:exec("SELECT keep(), keep_group(x) FROM t"), sqlite3.OK, "calls")
    db:close()
    collectgarbage()
    for _, ctx in ipairs({ kept, aggregate }) do
        eq(tostring(ctx), "sqlite function context (closed)", "kept context")
        raises(function() ctx:result(1) end, "invalid sqlite context", "kept context result")
        raises(function() ctx:user_data() end, "invalid sqlite context", "kept context user_data")
        raises(function() ctx:get_aggregate_data() end, "invalid sqlite context", "kept context data")
    end
end

-- open_ptr: a second object over one connection; a closed connection's pointer is refused.
do
    local db = memDb()
    local ptr = db:get_ptr()
    local other = sqlite3.open_ptr(ptr)
    eq(other:exec("INSERT INTO t VALUES (9)"), sqlite3.OK, "write through the second object")
    eq(db:close(), sqlite3.OK, "close through the first")
    isClosed(other, "the second object")
    raises(function() sqlite3.open_ptr(ptr) end, "not a valid SQLite3 pointer", "pointer of a closed connection")
    raises(function() sqlite3.open_ptr(db) end, "userdata expected", "not a pointer")
end

-- Garbage collection in every order.
do
    -- A statement outliving its database object.
    local db = memDb()
    local stmt = db:prepare("SELECT x FROM t")
    db = nil
    collectgarbage()
    eq(stmt:step(), sqlite3.ROW, "statement keeps its database")
    stmt = nil
    collectgarbage()

    -- A database collected with an unfinished loop, and both collected in one cycle.
    db = memDb()
    for _ in db:rows("SELECT x FROM t") do break end
    local prepared = db:prepare("SELECT x FROM t")
    prepared:step()
    db, prepared = nil, nil
    collectgarbage()
    collectgarbage()

    -- A statement of an explicitly closed database.
    db = memDb()
    stmt = db:prepare("SELECT x FROM t")
    db:close()
    raises(function() stmt:step() end, "attempt to use closed sqlite virtual machine", "statement of a closed database")
    db = nil
    collectgarbage()
    stmt = nil
    collectgarbage()
end

-- Backups whose destination or source was closed.
do
    local source = memDb()
    local dest = sqlite3.open_memory()
    local bu = sqlite3.backup_init(dest, "main", source, "main")
    check(bu ~= nil, "backup")
    eq(dest:close(), sqlite3.OK, "closing the destination")
    raises(function() bu:step(-1) end, "attempt to use closed sqlite database backup", "backup into a closed database")
    raises(function() bu:finish() end, "attempt to use closed sqlite database backup", "finish after the destination closed")

    dest = sqlite3.open_memory()
    bu = sqlite3.backup_init(dest, "main", source, "main")
    eq(source:close(), sqlite3.BUSY, "closing the source of an unfinished backup")
    isClosed(source, "the source")
    eq(bu:step(-1), sqlite3.DONE, "the backup still copies")
    eq(bu:finish(), sqlite3.OK, "finish, which lets the source go")
    local n = 0
    for x in dest:urows("SELECT count(*) FROM t") do n = x end
    eq(n, 3, "rows copied")
    dest:close()

    -- Backups collected before, with or after their databases.
    for order = 1, 3 do
        local s, d = memDb(), sqlite3.open_memory()
        local b = sqlite3.backup_init(d, "main", s, "main")
        b:step(1)
        if order == 1 then b = nil; collectgarbage() end
        if order == 2 then s:close() end
        s, d, b = nil, nil, nil
        collectgarbage()
        collectgarbage()
    end
end

-- Hooks of a database opened by a coroutine that is suspended, or that died of an error.
do
    local db
    local where = {}
    local co = coroutine.create(function()
        db = memDb()
        db:update_hook(function() where[#where + 1] = tostring(coroutine.running()) end)
        db:create_function("whereami", 0, function(ctx) ctx:result(tostring(coroutine.running())) end)
        coroutine.yield()
        error("the opener dies")
    end)
    check(coroutine.resume(co), "opener runs")
    eq(db:exec("INSERT INTO t VALUES (5)"), sqlite3.OK, "hook while the opener is suspended")
    check(not coroutine.resume(co), "opener died")
    eq(db:exec("INSERT INTO t VALUES (6)"), sqlite3.OK, "hook after the opener died")
    eq(#where, 2, "hook calls")
    for x in db:urows("SELECT whereami()") do check(type(x) == "string", "function after the opener died") end
    co = nil
    collectgarbage()
    eq(db:exec("INSERT INTO t VALUES (7)"), sqlite3.OK, "hook after the opener was dropped")
    eq(#where, 3, "hook calls after collection")
    db:close()
end

-- Hooks run on the opener while it resumed the caller, and on an opener that finished.
do
    local db = memDb()
    local on
    db:update_hook(function() on = coroutine.running() end)
    coroutine.wrap(function() db:exec("INSERT INTO t VALUES (1)") end)()
    eq(on, nil, "a hook of a database opened by the main thread runs there")
    db:close()

    local finished
    coroutine.wrap(function()
        finished = memDb()
        finished:update_hook(function() on = "finished opener" end)
    end)()
    eq(finished:exec("INSERT INTO t VALUES (1)"), sqlite3.OK, "insert after the opener finished")
    eq(on, "finished opener", "hook of a finished opener")
    finished:close()
end

-- Empty result callbacks: exec's callback gets the column count and no values.
do
    local db = memDb()
    db:exec("PRAGMA empty_result_callbacks = 1")
    local calls, first = 0, "unset"
    eq(db:exec("SELECT x FROM t WHERE x > 100", function(_, n, values)
        calls = calls + 1
        first = values[1]
        return 0
    end), sqlite3.OK, "empty result")
    eq(calls, 1, "one call for an empty result")
    eq(first, nil, "no values")
    db:close()
end

-- A close deep inside nested calls: a function runs an exec whose callback closes.
do
    local db = memDb()
    local code
    db:create_function("nest", 0, function(ctx)
        db:exec("SELECT x FROM t", function() code = code or db:close() return 0 end)
        ctx:result(1)
    end)
    local stmt = db:prepare("SELECT nest()")
    eq(stmt:step(), sqlite3.ROW, "outer step")
    eq(code, 5, "nested close")
    isClosed(db, "nested close")
end

t.done()
