-- SQL functions and aggregates written in Lua: the context's methods and result types, errors inside
-- them, udata, aggregate groups, and a context kept after its call.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raises, raisesAt, text = C.ret, C.raises, C.raisesAt, C.text
local mem, first = C.mem, C.first

-- typeof and value of f() where f's body is given.
local function result(body)
    local db = mem()
    db:create_function("f", -1, body)
    return first(db, "SELECT typeof(f()), f()")
end

-- How a statement calling f() ends: step's code and errmsg.
local function failing(body, sql)
    local db = mem()
    db:create_function("f", -1, body)
    local stmt = db:prepare(sql or "SELECT f()")
    return stmt:step(), db:errmsg()
end

local function sumAggregate(db)
    return db:create_aggregate("lsum", 1, function(ctx, v)
        ctx:set_aggregate_data((ctx:get_aggregate_data() or 0) + v)
    end, function(ctx)
        ctx:result_number(ctx:get_aggregate_data() or -1)
    end)
end

local rows = {
    { "result(7) is REAL", function() return result(function(ctx) ctx:result(7) end) end, ret("real", 7) },
    { "result(string) is TEXT", function() return result(function(ctx) ctx:result("s") end) end, ret("text", "s") },
    { "result() and result(nil) are NULL", function()
        local db = mem()
        db:create_function("f", 0, function(ctx) ctx:result() end)
        db:create_function("g", 0, function(ctx) ctx:result(nil) end)
        return first(db, "SELECT typeof(f()), typeof(g())")
    end, ret("null", "null") },
    { "result(true) raises inside the function", function() return failing(function(ctx) ctx:result(true) end) end,
      ret(1, C.prefixed("invalid result type userdata")) },
    { "result({}) raises inside the function", function() return failing(function(ctx) ctx:result({}) end) end,
      ret(1, C.prefixed("invalid result type userdata")) },
    { "result_number and result_double are REAL", function()
        local db = mem()
        db:create_function("f", 0, function(ctx) ctx:result_number(2) end)
        db:create_function("g", 0, function(ctx) ctx:result_double(0.5) end)
        return first(db, "SELECT typeof(f()), f(), typeof(g()), g()")
    end, ret("real", 2, "real", 0.5) },
    { "result_int truncates toward zero", function() return result(function(ctx) ctx:result_int(-3.7) end) end,
      ret("integer", -3) },
    { "result_int wraps to 32 bits", function() return result(function(ctx) ctx:result_int(2 ^ 40) end) end, ret("integer", 0) },
    { "result_text keeps zero bytes; numbers become text", function()
        local db = mem()
        db:create_function("f", 0, function(ctx) ctx:result_text("a\0b") end)
        db:create_function("g", 0, function(ctx) ctx:result_text(12) end)
        return first(db, "SELECT hex(f()), typeof(g()), g()")
    end, ret("610062", "text", "12") },
    { "result_blob", function() return result(function(ctx) ctx:result_blob("\0x") end) end, ret("blob", "\0x") },
    { "result_null", function() return result(function(ctx) ctx:result_text("x") ctx:result_null() end) end, ret("null", nil) },
    { "the last result wins", function() return result(function(ctx) ctx:result_text("a") ctx:result_text("b") end) end,
      ret("text", "b") },
    { "no result is NULL; the function's return value is ignored", function() return result(function() return 5 end) end,
      ret("null", nil) },
    { "result_error fails the row with the message", function() return failing(function(ctx) ctx:result_error("bad input") end) end,
      ret(1, "bad input") },
    { "a result after result_error keeps the failure with that value's text", function()
        return failing(function(ctx) ctx:result_error("first") ctx:result_text("second") end)
    end, ret(1, "second") },
    { "an error in a function: errmsg is Lua's message", function() return failing(function() error("bad thing") end) end,
      ret(1, C.prefixed("bad thing")) },
    { "an error at level 0 has no position", function() return failing(function() error("plain", 0) end) end, ret(1, "plain") },
    { "a table as error value gives an empty message", function() return failing(function() error({}) end) end, ret(1, "") },
    { "nil as error value gives an empty message", function() return failing(function() error(nil) end) end, ret(1, "") },
    { "exec answers 1 for an error in a function", function()
        local db = mem()
        db:create_function("f", 0, function() error("in exec", 0) end)
        return db:exec("SELECT f()"), db:errmsg()
    end, ret(1, "in exec") },
    { "an iterator raises the function's error text", function()
        local db = mem()
        db:create_function("f", 0, function() error("in loop", 0) end)
        for _ in db:rows("SELECT f()") do end
    end, raises("in loop") },
    { "arguments as Lua values", function()
        local db = mem()
        local got
        db:create_function("f", -1, function(ctx, ...) got = { n = select("#", ...), ... } end)
        first(db, "SELECT f(9007199254740993, 0.5, 'a' || char(0) || 'b', X'41', NULL)")
        return got.n, got[1], got[2], got[3], got[4], got[5]
    end, ret(5, 9007199254740992, 0.5, "a\0b", "A", nil) },
    { "nargs -1 takes any count; a fixed count is checked by SQLite", function()
        local db = mem()
        db:create_function("any", -1, function(ctx, ...) ctx:result(select("#", ...)) end)
        db:create_function("two", 2, function(ctx) ctx:result(2) end)
        local n = first(db, "SELECT any(1, 2, 3)")
        local stmt, code = db:prepare("SELECT two(1)")
        return n, stmt, code, db:errmsg()
    end, ret(3, nil, 1, "wrong number of arguments to function two()") },
    { "redefining a function replaces it", function()
        local db = mem()
        db:create_function("f", 0, function(ctx) ctx:result("old") end)
        db:create_function("f", 0, function(ctx) ctx:result("new") end)
        return first(db, "SELECT f()")
    end, ret("new") },
    { "user_data: the udata given, or nil", function()
        local db = mem()
        local marker = {}
        db:create_function("f", 0, function(ctx) ctx:result(ctx:user_data() == marker and "same" or "other") end, marker)
        db:create_function("g", 0, function(ctx) ctx:result(tostring(ctx:user_data())) end)
        return first(db, "SELECT f(), g()")
    end, ret("same", "nil") },
    { "the context's text during its call", function()
        local db = mem()
        local seen
        db:create_function("f", 0, function(ctx) seen = tostring(ctx) end)
        first(db, "SELECT f()")
        return seen
    end, ret(text("^sqlite function context %(%w+%)$")) },
    { "aggregate-only methods raise in a scalar function", function()
        local db = mem()
        local errors = {}
        for _, name in ipairs({ "aggregate_count", "get_aggregate_data", "set_aggregate_data" }) do
            db:create_function(name, 0, function(ctx) ctx[name](ctx, 1) end)
            local stmt = db:prepare("SELECT " .. name .. "()")
            errors[#errors + 1] = stmt:step() .. " " .. db:errmsg():gsub("^.*:%d+: ", "")
        end
        return unpack(errors)
    end, ret("1 attempt to call aggregate method from scalar function", "1 attempt to call aggregate method from scalar function",
             "1 attempt to call aggregate method from scalar function") },
    { "no result_bool, aggregate_data or get_aggregate_count", function()
        local db = mem()
        local got
        db:create_function("f", 0, function(ctx) got = { ctx.result_bool, ctx.aggregate_data, ctx.get_aggregate_count } end)
        first(db, "SELECT f()")
        return got[1], got[2], got[3]
    end, ret(nil, nil, nil) },
    { "result_bool does not exist", function() return failing(function(ctx) ctx:result_bool(true) end) end,
      ret(1, C.prefixed("attempt to call method 'result_bool' (a nil value)")) },
    { "a context kept after its call: closed text", function()
        local db = mem()
        local kept
        db:create_function("f", 0, function(ctx) kept = ctx end)
        first(db, "SELECT f()")
        return tostring(kept)
    end, ret("sqlite function context (closed)") },
    { "a context kept after its call raises", function()
        local db = mem()
        local kept
        db:create_function("f", 0, function(ctx) kept = ctx end)
        first(db, "SELECT f()")
        kept:result(1)
    end, raisesAt("calling 'result' on bad self (invalid sqlite context)") },

    { "an aggregate over groups", function()
        local db = mem("CREATE TABLE g(k, v); INSERT INTO g VALUES (1, 1), (1, 2), (2, 10)")
        sumAggregate(db)
        local out = {}
        for k, s in db:urows("SELECT k, lsum(v) FROM g GROUP BY k ORDER BY k") do out[#out + 1] = k .. "=" .. s end
        return table.concat(out, " ")
    end, ret("1=3 2=10") },
    { "an empty input calls final once with count 0 and no data", function()
        local db = mem("CREATE TABLE g(v)")
        local finals = {}
        db:create_aggregate("agg", 1, function() end, function(ctx)
            finals[#finals + 1] = ctx:aggregate_count() .. "/" .. tostring(ctx:get_aggregate_data())
            ctx:result(0)
        end)
        first(db, "SELECT agg(v) FROM g")
        return table.concat(finals, " ")
    end, ret("0/nil") },
    { "aggregate_count counts the steps; one context per group", function()
        local db = mem("CREATE TABLE g(k, v); INSERT INTO g VALUES (1, 1), (1, 2), (1, 3), (2, 4)")
        local contexts, counts = {}, {}
        db:create_aggregate("agg", 1, function(ctx)
            contexts[#contexts + 1] = ctx
        end, function(ctx)
            contexts[#contexts + 1] = ctx
            counts[#counts + 1] = ctx:aggregate_count()
            ctx:result(0)
        end)
        for _ in db:rows("SELECT agg(v) FROM g GROUP BY k ORDER BY k") do end
        return table.concat(counts, ","), contexts[1] == contexts[4], contexts[4] ~= contexts[5], contexts[5] == contexts[6]
    end, ret("3,1", true, true, true) },
    { "aggregate udata", function()
        local db = mem("CREATE TABLE g(v); INSERT INTO g VALUES (1)")
        db:create_aggregate("agg", 1, function() end, function(ctx) ctx:result(ctx:user_data()) end, "ud")
        return first(db, "SELECT agg(v) FROM g")
    end, ret("ud") },
    { "an error in step fails the statement", function()
        local db = mem("CREATE TABLE g(v); INSERT INTO g VALUES (1)")
        db:create_aggregate("agg", 1, function() error("in step", 0) end, function(ctx) ctx:result(0) end)
        return db:exec("SELECT agg(v) FROM g"), db:errmsg()
    end, ret(1, "in step") },
    { "an error in final fails the statement", function()
        local db = mem("CREATE TABLE g(v); INSERT INTO g VALUES (1)")
        db:create_aggregate("agg", 1, function() end, function() error("in final", 0) end)
        return db:exec("SELECT agg(v) FROM g"), db:errmsg()
    end, ret(1, "in final") },

    -- Closing the database from inside a function while its statement steps must not crash: the
    -- object is closed and later use raises.
    { "close inside an SQL function", function()
        local db = mem("CREATE TABLE n(x); INSERT INTO n VALUES (1), (2)")
        db:create_function("closer", 0, function(ctx) db:close() ctx:result(1) end)
        local stmt = db:prepare("SELECT closer() FROM n")
        pcall(stmt.step, stmt)
        local open = db:isopen()
        local ok, err = pcall(function() db:exec("SELECT 1") end)
        return open, ok, err
    end, ret(false, false, C.prefixed("calling 'exec' on bad self (attempt to use closed sqlite database)")) },
}

C.run("functions", rows)
