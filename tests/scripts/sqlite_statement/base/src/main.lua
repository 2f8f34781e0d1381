-- The statement object and the iterators: binding (range errors, names and positions), stepping,
-- reset and finalize codes, the getters with and without a current row, and the loops of db and stmt.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raises, raisesAt, text = C.ret, C.raises, C.raisesAt, C.text
local mem, first = C.mem, C.first

local closedVm = "attempt to use closed sqlite virtual machine"

-- A statement over a two-row table t(i INTEGER, s TEXT, e) where e has no declared type.
local function twoRows(sql)
    local db = mem("CREATE TABLE t(i INTEGER, s TEXT, e); INSERT INTO t VALUES (1, 'one', NULL), (2, 'two', 2.5)")
    return db:prepare(sql or "SELECT i, s, e FROM t ORDER BY i"), db
end

local function onRow(sql)
    local stmt, db = twoRows(sql)
    stmt:step()
    return stmt, db
end

-- The first row of a query after bind(stmt) has bound its parameters.
local function bound(sql, bind)
    local db = mem()
    local stmt = db:prepare(sql)
    bind(stmt)
    stmt:step()
    return unpack(stmt:get_values(), 1, stmt:columns())
end

local function collect(iter, state, shape)
    local out = {}
    for a1, a2 in iter, state do
        if shape == "u" then out[#out + 1] = tostring(a1) .. "/" .. tostring(a2) else out[#out + 1] = a1 end
    end
    return out
end

local rows = {
    { "tostring", function()
        local stmt = twoRows()
        local open = tostring(stmt)
        stmt:finalize()
        return open, tostring(stmt)
    end, ret(text("^sqlite virtual machine %(%w+%)$"), "sqlite virtual machine (closed)") },
    { "step: rows, DONE, then again from the start", function()
        local stmt = twoRows()
        return stmt:step(), stmt:step(), stmt:step(), stmt:step()
    end, ret(100, 100, 101, 100) },
    { "step, reset and finalize after a constraint failure", function()
        local db = mem("CREATE TABLE u(a UNIQUE); INSERT INTO u VALUES (1)")
        local stmt = db:prepare("INSERT INTO u VALUES (1)")
        local s = stmt:step()
        local r = stmt:reset()
        local s2 = stmt:step()
        return s, r, s2, stmt:finalize(), stmt:isopen()
    end, ret(19, 19, 19, 19, false) },
    { "reset answers 0 and keeps the bindings", function()
        local stmt = mem():prepare("SELECT ?")
        stmt:bind(1, "kept")
        stmt:step()
        local r = stmt:reset()
        stmt:step()
        return r, stmt:get_value(0)
    end, ret(0, "kept") },
    { "reset of a statement that has not run answers the connection's stale code", function()
        local db = mem()
        local stmt = db:prepare("SELECT 1")
        db:exec("SELEC")
        return stmt:reset()
    end, ret(1) },
    { "finalize answers 0 and closes; a second finalize raises", function()
        local stmt = twoRows()
        local r = stmt:finalize()
        local ok, err = pcall(function() stmt:finalize() end)
        return r, stmt:isopen(), ok, err
    end, ret(0, false, false, C.prefixed("calling 'finalize' on bad self (" .. closedVm .. ")")) },
    { "columns of a query and of a non-query", function()
        local db = mem("CREATE TABLE x(a)")
        return db:prepare("SELECT 1, 2, 3"):columns(), db:prepare("INSERT INTO x VALUES (1)"):columns()
    end, ret(3, 0) },
    { "a statement keeps its database from the collector", function()
        local stmt = sqlite3.open_memory():prepare("SELECT 7")
        collectgarbage()
        collectgarbage()
        return stmt:step(), stmt:get_value(0)
    end, ret(100, 7) },
    { "last_insert_rowid on a statement", function()
        local db = mem("CREATE TABLE x(a)")
        local stmt = db:prepare("INSERT INTO x(rowid, a) VALUES (9, 1)")
        stmt:step()
        return stmt:last_insert_rowid()
    end, ret(9) },

    { "bind: index 0", function() mem():prepare("SELECT ?, ?"):bind(0, 1) end, raisesAt("bind index out of range [1..2]") },
    { "bind: index past the count", function() mem():prepare("SELECT ?, ?"):bind(3, 1) end,
      raisesAt("bind index out of range [1..2]") },
    { "bind: a numeric string index and a fraction", function()
        return bound("SELECT ?, ?", function(s) s:bind("2", "second") s:bind(1.9, "first") end)
    end, ret("first", "second") },
    { "bind: a missing value is NULL", function()
        return bound("SELECT typeof(?)", function(s) s:bind(1, "x") s:bind(1) end)
    end, ret("null") },
    { "bind answers 0, and 21 while the statement runs", function()
        local stmt = mem():prepare("SELECT ? UNION ALL SELECT 2")
        local r1 = stmt:bind(1, 1)
        stmt:step()
        return r1, stmt:bind(1, 5)
    end, ret(0, 21) },
    { "bind_blob: no range check, 25", function() return mem():prepare("SELECT ?"):bind_blob(5, "x") end, ret(25) },
    { "bind_blob: a BLOB of every byte", function()
        return bound("SELECT typeof(?1), length(?1)", function(s) s:bind_blob(1, "a\0b") end)
    end, ret("blob", 3) },
    { "bind_blob: a number becomes a BLOB", function()
        return bound("SELECT typeof(?1), CAST(?1 AS TEXT)", function(s) s:bind_blob(1, 12) end)
    end, ret("blob", "12") },
    { "bind_blob: no value", function() mem():prepare("SELECT ?"):bind_blob(1) end,
      raisesAt("bad argument #2 to 'bind_blob' (string expected, got no value)") },
    { "bind_values binds in order", function()
        return bound("SELECT ?, ?, ?", function(s) s:bind_values("a", "b", "c") end)
    end, ret("a", "b", "c") },
    { "bind_values answers 0", function() return mem():prepare("SELECT ?"):bind_values("x") end, ret(0) },
    { "bind_values: too few", function() mem():prepare("SELECT ?, ?"):bind_values(1) end,
      raisesAt("incorrect number of parameters to bind (1 given, 2 to bind)") },
    { "bind_values: too many", function() mem():prepare("SELECT 1"):bind_values(1, 2) end,
      raisesAt("incorrect number of parameters to bind (2 given, 0 to bind)") },
    { "bind_names: : and $ by name, @ and ? by position", function()
        return bound("SELECT :a, $b, @c, ?", function(s)
            s:bind_names({ a = "A", b = "B", c = "C", "one", "two", "three", "four" })
        end)
    end, ret("A", "B", "three", "four") },
    { "bind_names: ?NNN and the gaps before it go by position", function()
        return bound("SELECT ?3, ?1, typeof(?2)", function(s) s:bind_names({ "first", nil, "third" }) end)
    end, ret("third", "first", "null") },
    { "bind_names: a missing key is NULL, __index is asked", function()
        return bound("SELECT :a, :b", function(s)
            s:bind_names(setmetatable({}, { __index = function(_, k) if k == "a" then return "from index" end end }))
        end)
    end, ret("from index", nil) },
    { "bind_names answers 0", function() return mem():prepare("SELECT :a"):bind_names({ a = 1 }) end, ret(0) },
    { "bind_names: not a table", function() mem():prepare("SELECT :a"):bind_names("a") end,
      raisesAt("bad argument #1 to 'bind_names' (table expected, got string)") },
    { "bind_parameter_count is the highest index", function() return mem():prepare("SELECT ?7"):bind_parameter_count() end,
      ret(7) },
    { "bind_parameter_name", function()
        local stmt = mem():prepare("SELECT :a, $b, @c, ?7, ?")
        return stmt:bind_parameter_name(1), stmt:bind_parameter_name(2), stmt:bind_parameter_name(3),
            stmt:bind_parameter_name(7), stmt:bind_parameter_name(8), stmt:bind_parameter_name(4)
    end, ret(":a", "$b", "@c", "?7", nil, nil) },
    { "bind_parameter_name(0)", function() mem():prepare("SELECT ?, ?"):bind_parameter_name(0) end,
      raisesAt("bind index out of range [1..2]") },
    { "bind_parameter_name past the count", function() mem():prepare("SELECT ?, ?"):bind_parameter_name(3) end,
      raisesAt("bind index out of range [1..2]") },

    { "without a row: get_value", function() twoRows():get_value(0) end, raisesAt("misuse of function") },
    { "without a row: get_values", function() twoRows():get_values() end, raisesAt("misuse of function") },
    { "without a row: get_uvalues", function() twoRows():get_uvalues() end, raisesAt("misuse of function") },
    { "without a row: get_named_values", function() twoRows():get_named_values() end, raisesAt("misuse of function") },
    { "without a row: idata", function() twoRows():idata() end, raisesAt("misuse of function") },
    { "without a row: data", function() twoRows():data() end, raisesAt("misuse of function") },
    { "without a row: get_name", function() twoRows():get_name(0) end, raisesAt("index out of range [0..-1]") },
    { "without a row: get_type", function() twoRows():get_type(0) end, raisesAt("index out of range [0..-1]") },
    { "without a row: names and types from the compiled statement", function()
        local stmt = twoRows()
        return stmt:get_names(), stmt:inames(), stmt:get_types(), stmt:itypes(), stmt:get_named_types(), stmt:type(),
            stmt:columns()
    end, ret({ "i", "s", "e" }, { "i", "s", "e" }, { "INTEGER", "TEXT" }, { "INTEGER", "TEXT" }, { i = "INTEGER", s = "TEXT" },
             { i = "INTEGER", s = "TEXT" }, 3) },
    { "without a row: get_unames and get_utypes", function()
        local stmt = twoRows()
        local n = { stmt:get_unames() }
        return n[1], n[2], n[3], select("#", stmt:get_utypes()), stmt:get_utypes()
    end, ret("i", "s", "e", 3, "INTEGER", "TEXT", nil) },
    { "after DONE: no current row", function()
        local stmt = twoRows("SELECT 1")
        stmt:step()
        stmt:step()
        stmt:get_value(0)
    end, raisesAt("misuse of function") },

    { "with a row: get_value per column", function()
        local stmt = onRow()
        return stmt:get_value(0), stmt:get_value(1), stmt:get_value(2)
    end, ret(1, "one", nil) },
    { "with a row: get_values and idata", function()
        local stmt = onRow()
        return stmt:get_values(), stmt:idata()
    end, ret({ 1, "one" }, { 1, "one" }) },
    { "with a row: get_uvalues", function() local stmt = onRow() return select("#", stmt:get_uvalues()), stmt:get_uvalues() end,
      ret(3, 1, "one", nil) },
    { "with a row: get_named_values and data", function()
        local stmt = onRow()
        return stmt:get_named_values(), stmt:data()
    end, ret({ i = 1, s = "one" }, { i = 1, s = "one" }) },
    { "with a row: get_name and get_type", function()
        local stmt = onRow("SELECT i AS renamed, s, e, 1 + 1 FROM t")
        return stmt:get_name(0), stmt:get_type(0), stmt:get_type(1), stmt:get_type(2), stmt:get_name(3), stmt:get_type(3)
    end, ret("renamed", "INTEGER", "TEXT", nil, "1 + 1", nil) },
    { "with a row: an index past the row", function() onRow():get_value(3) end, raisesAt("index out of range [0..2]") },
    { "with a row: a negative index", function() onRow():get_value(-1) end, raisesAt("index out of range [0..2]") },
    { "with a row: get_name past the row", function() onRow():get_name(3) end, raisesAt("index out of range [0..2]") },
    { "get_value of a string", function() onRow():get_value("x") end,
      raisesAt("bad argument #1 to 'get_value' (number expected, got string)") },
    { "after reset following a row, value getters answer nil", function()
        local stmt = onRow()
        stmt:reset()
        return stmt:get_value(0), stmt:get_values(), stmt:get_named_values()
    end, ret(nil, {}, {}) },
    { "after reset following a row, get_name and get_type keep that row's count; after DONE it is 0", function()
        local stmt = onRow("SELECT i AS a, s FROM t")
        stmt:reset()
        local name, decltype = stmt:get_name(0), stmt:get_type(1)
        local past = { pcall(stmt.get_name, stmt, 2) }
        local done = twoRows("SELECT 1")
        done:step()
        done:step()
        return name, decltype, past[2], select(2, pcall(done.get_type, done, 0))
    end, ret("a", "TEXT", "index out of range [0..1]", "index out of range [0..-1]") },

    { "stmt:nrows goes on from the current row and resets at the end", function()
        local stmt = twoRows()
        stmt:step()
        local seen = {}
        for row in stmt:nrows() do seen[#seen + 1] = row.s end
        for row in stmt:nrows() do seen[#seen + 1] = row.s end
        return table.concat(seen, ",")
    end, ret("two,one,two") },
    { "stmt:rows and urows; extra arguments ignored", function()
        local stmt = twoRows()
        local r = collect(stmt:rows("ignored"))
        local f, s = stmt:urows(1, 2)
        local u = collect(f, s, "u")
        return r[1], r[2], u
    end, ret({ 1, "one" }, { 2, "two", 2.5 }, { "1/one", "2/two" }) },
    { "stmt iterator keeps its bindings over the reset at the end", function()
        local stmt = mem():prepare("SELECT ?")
        stmt:bind(1, "b")
        local out = {}
        for v in stmt:urows() do out[#out + 1] = v end
        for v in stmt:urows() do out[#out + 1] = v end
        return table.concat(out)
    end, ret("bb") },
    { "stmt iterator on a failing step raises errmsg", function()
        local db = mem("CREATE TABLE u(a UNIQUE); INSERT INTO u VALUES (1)")
        local stmt = db:prepare("INSERT INTO u VALUES (1)")
        for _ in stmt:rows() do end
    end, raises("UNIQUE constraint failed: u.a") },
    { "the iterator returns the statement as its second value", function()
        local stmt = twoRows()
        local f, s = stmt:rows()
        return type(f), rawequal(s, stmt)
    end, ret("function", true) },

    { "db:rows: arrays with NULL holes", function()
        local _, db = twoRows()
        return collect(db:rows("SELECT e, i FROM t ORDER BY i"))
    end, ret({ { [2] = 1 }, { 2.5, 2 } }) },
    { "db:nrows: later duplicate names win, NULL keys absent", function()
        local _, db = twoRows()
        return collect(db:nrows("SELECT i AS x, s AS x, e FROM t ORDER BY i"))
    end, ret({ { x = "one" }, { x = "two", e = 2.5 } }) },
    { "db:urows: separate values; a NULL first column ends the loop", function()
        local _, db = twoRows()
        local f, s = db:urows("SELECT i, s FROM t ORDER BY i")
        return collect(f, s, "u"), collect(db:urows("SELECT e, i FROM t ORDER BY i"))
    end, ret({ "1/one", "2/two" }, {}) },
    { "db iterator: two values, the second a statement", function()
        local _, db = twoRows()
        local f, s = db:rows("SELECT 1")
        return type(f), s:isopen(), tostring(s):match("^sqlite virtual machine") ~= nil
    end, ret("function", true, true) },
    { "db iterator: DONE closes the statement and answers nothing", function()
        local f, s = mem():rows("SELECT 1")
        f(s)
        local n = select("#", f(s))
        return n, s:isopen()
    end, ret(0, false) },
    { "db iterator: called again after the end", function()
        local f, s = mem():rows("SELECT 1")
        f(s)
        f(s)
        return pcall(f, s)
    end, ret(false, "bad argument #1 to '?' (" .. closedVm .. ")") },
    { "db iterator: a compile error raises errmsg without a position", function() mem():rows("SELEC 1") end,
      raises("near \"SELEC\": syntax error") },
    { "db iterator: a missing table", function() mem():nrows("SELECT * FROM nosuch") end, raises("no such table: nosuch") },
    { "db iterator: a failing step raises errmsg and closes the statement", function()
        local db = mem("CREATE TABLE u(a UNIQUE); INSERT INTO u VALUES (1)")
        local f, s = db:rows("INSERT INTO u VALUES (1)")
        local ok, err = pcall(f, s)
        return ok, err, s:isopen()
    end, ret(false, "UNIQUE constraint failed: u.a", false) },
    { "db iterator: only the first statement is compiled; a non-query runs on the first iteration", function()
        local db = mem("CREATE TABLE x(a)")
        local body = 0
        for _ in db:rows("INSERT INTO x VALUES (1); INSERT INTO x VALUES (2)") do body = body + 1 end
        return body, first(db, "SELECT count(*) FROM x")
    end, ret(0, 1) },
    { "db iterator: empty SQL raises on the first iteration", function() for _ in mem():rows("") do end end,
      raisesAt("bad argument #1 to '(for generator)' (" .. closedVm .. ")") },
    { "db iterator: break leaves the statement open until close_vm(true)", function()
        local _, db = twoRows()
        local f, s = db:rows("SELECT i FROM t")
        for _ in f, s do break end
        local open = s:isopen()
        db:close_vm(true)
        return open, s:isopen()
    end, ret(true, false) },
    { "db iterator: the database closed in the loop body", function()
        local _, db = twoRows()
        local closeRc
        local ok, err = pcall(function()
            for _ in db:rows("SELECT i FROM t") do closeRc = db:close() end
        end)
        return closeRc, ok, err
    end, ret(0, false, C.prefixed("bad argument #1 to '(for generator)' (" .. closedVm .. ")")) },

    { "iterator arguments: none binds nothing", function() return collect(mem():urows("SELECT typeof(?)")) end, ret({ "null" }) },
    { "iterator arguments: positional, nil is NULL", function()
        local out = {}
        for x, y in mem():urows("SELECT typeof(?), typeof(?)", nil, nil) do out = { x, y } end
        return out[1], out[2]
    end, ret("null", "null") },
    { "iterator arguments: N values", function()
        local out
        for x, y in mem():urows("SELECT ?, ?", "a", "b") do out = x .. y end
        return out
    end, ret("ab") },
    { "iterator arguments: one table binds only parameter 1", function()
        local out
        for lo, hi in mem():urows("SELECT :lo, typeof(:hi)", { lo = 1, hi = 2 }) do out = { lo, hi } end
        return out[1], out[2]
    end, ret(1, "null") },
    { "iterator arguments: one table on a single parameter", function()
        local out
        for v in mem():urows("SELECT :a", { a = "x" }) do out = v end
        return out
    end, ret("x") },
    { "iterator arguments: one table and no parameter raises the number 0", function() mem():rows("SELECT 1", {}) end,
      raises(0) },
    { "iterator arguments: a wrong count", function() mem():rows("SELECT ?, ?", 1) end,
      raisesAt("Required either 2 parameters or a single table, got 1.") },
    { "iterator arguments: a wrong count, three", function() mem():nrows("SELECT ?", 1, 2, 3) end,
      raisesAt("Required either 1 parameters or a single table, got 3.") },
    { "iterator arguments: a function", function() mem():urows("SELECT ?", print) end,
      raisesAt("index (1) - invalid data type for bind (function)") },
    { "iterator arguments on empty SQL: a value", function() mem():nrows("", 1) end,
      raisesAt("Required either 0 parameters or a single table, got 1.") },
    { "iterator arguments on blank SQL: one table", function() mem():rows(" ", {}) end,
      raises("bad parameter or other API misuse") },
    { "iterator arguments on comment-only SQL: one table", function() mem():urows("-- nothing", {}) end,
      raises("bad parameter or other API misuse") },

    { "a closed statement: every method but isopen raises", function()
        local stmt = twoRows()
        stmt:finalize()
        local failed = {}
        for _, name in ipairs({ "step", "reset", "finalize", "columns", "bind", "bind_blob", "bind_values", "bind_names",
            "bind_parameter_count", "bind_parameter_name", "get_value", "get_values", "get_uvalues", "get_named_values",
            "idata", "data", "get_name", "get_type", "get_names", "inames", "get_unames", "get_types", "itypes",
            "get_utypes", "get_named_types", "type", "rows", "nrows", "urows", "last_insert_rowid" }) do
            local ok, err = pcall(C.method(name), stmt, 1, "x")
            if ok or not C.same(err, C.prefixed("calling '" .. name .. "' on bad self (" .. closedVm .. ")")) then
                failed[#failed + 1] = name .. ": " .. tostring(err)
            end
        end
        return table.concat(failed, "; "), stmt:isopen()
    end, ret("", false) },
}

C.run("statement", rows)
