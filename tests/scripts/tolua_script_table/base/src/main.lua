-- The script table `tolua` with the arguments a script gets wrong: every call answers (a value or a
-- Lua error), none ends the client, and the answers are the same on every system.
local t = require("testlib")

local function node() return cc.Node:create() end

-- The twelve argument sets, made fresh for every call (a peer set by one call stays with its node).
local sets = {
    { "nothing", function() return { n = 0 } end },
    { "nil", function() return { n = 1, nil } end },
    { "a number", function() return { n = 1, 5 } end },
    { "a string", function() return { n = 1, "x" } end },
    { "a table", function() return { n = 1, {} } end },
    { "a node", function() return { n = 1, node() } end },
    { "a node and a number", function() return { n = 2, node(), 5 } end },
    { "a node and a table", function() return { n = 2, node(), {} } end },
    { "a node and no class's name", function() return { n = 2, node(), "NoSuchType" } end },
    { "two numbers", function() return { n = 2, 5, 6 } end },
    { "two tables", function() return { n = 2, {}, {} } end },
    { "two nodes", function() return { n = 2, node(), node() } end },
}

local functions = { "type", "cast", "getpeer", "setpeer", "inherit", "takeownership", "releaseownership" }

-- What each function answers for each set, in the order of `functions`: "#..." is the error
-- "bad argument #... to '<function>' ...", anything else the results (see describe).
local ud = function(got) return "#1 (userdata expected, got " .. got .. ")" end
local tb = function(got) return "#1 (table expected, got " .. got .. ")" end
local peer2 = "#2 (table or nil expected)"
local answers = {
    ["nothing"] = { "#1 (value expected)", "nil", ud("no value"), ud("no value"), tb("no value"), ud("no value"), ud("no value") },
    ["nil"] = { '"nil"', "nil", ud("nil"), ud("nil"), tb("nil"), ud("nil"), ud("nil") },
    ["a number"] = { '"number"', "nil", ud("number"), ud("number"), tb("number"), ud("number"), ud("number") },
    ["a string"] = { '"string"', "nil", ud("string"), ud("string"), tb("string"), ud("string"), ud("string") },
    ["a table"] = { '"table"', "nil", ud("table"), ud("table"), "#2 (userdata expected, got no value)", ud("table"), ud("table") },
    ["a node"] = { '"cc.Node"', "nil", "nil", peer2, tb("userdata"), "nothing", "nothing" },
    ["a node and a number"] = { '"cc.Node"', "nil", "nil", peer2, tb("userdata"), "nothing", "nothing" },
    ["a node and a table"] = { '"cc.Node"', "nil", "nil", "nothing", tb("userdata"), "nothing", "nothing" },
    ["a node and no class's name"] = { '"cc.Node"', "nil", "nil", peer2, tb("userdata"), "nothing", "nothing" },
    ["two numbers"] = { '"number"', "nil", ud("number"), ud("number"), tb("number"), ud("number"), ud("number") },
    ["two tables"] = { '"table"', "nil", ud("table"), ud("table"), "#2 (userdata expected, got table)", ud("table"), ud("table") },
    ["two nodes"] = { '"cc.Node"', "nil", "nil", peer2, tb("userdata"), "nothing", "nothing" },
}

-- A result as the tables above write it: an argument by its position ("arg1"), a string quoted,
-- another object or table by its tolua type.
local function describe(value, args)
    if type(value) == "string" then return string.format("%q", value) end
    if type(value) ~= "userdata" and type(value) ~= "table" then return tostring(value) end
    for i = 1, args.n do
        if rawequal(value, args[i]) then return "arg" .. i end
    end
    return "a " .. tolua.type(value)
end

local function pack(...) return { n = select("#", ...), ... } end

-- The answer of a call as the tables above write it: "nothing", the results, or "error: <message>".
local function outcome(call, args)
    local ok, results = pcall(call, pack, args)
    if not ok then return "error: " .. tostring(results):gsub("^call:1: ", "") end
    if results.n == 0 then return "nothing" end
    local parts = {}
    for i = 1, results.n do parts[i] = describe(results[i], args) end
    return table.concat(parts, ", ")
end

-- Calls tolua.<name> as a script writes it, so that an error names the function (and the place
-- "call:1:", which outcome drops).
local function caller(name)
    return assert(loadstring("local pack, args = ...; return pack(tolua." .. name .. "(unpack(args, 1, args.n)))",
                             "=call"))
end

local function expected(name, answer)
    if answer:sub(1, 1) == "#" then
        local position, rest = answer:match("^(#%d+) (.*)$")
        return "error: bad argument " .. position .. " to '" .. name .. "' " .. rest
    end
    return answer
end

local failures = {}
local function judge(what, got, want)
    if got ~= want then failures[#failures + 1] = what .. ": expected " .. want .. ", got " .. got end
end

local rows = 0
for _, set in ipairs(sets) do
    local label, make = set[1], set[2]
    for i, name in ipairs(functions) do
        judge("tolua." .. name .. " with " .. label, outcome(caller(name), make()), expected(name, answers[label][i]))
        rows = rows + 1
    end
end
t.eq(rows, 84, "rows of the table")

-- The metatable name of a userdata that is no object (io's files, SQLite's databases): registered
-- with luaL_newmetatable by its module, not by a class registration.
local function metatableName(value)
    local mt = getmetatable(value)
    for key, entry in pairs(debug.getregistry()) do
        if entry == mt and type(key) == "string" then return key end
    end
    t.fail("no registered name for the metatable of " .. tostring(value))
end
local db = sqlite3.open_memory()
local dbType = metatableName(db)

-- Around the table: casts to names and of values that are no class or no object, what a cast keeps,
-- and what a table made by tolua.inherit and a peer do afterwards.
local function inheriting()
    local object, lt = node(), {}
    tolua.inherit(lt, object)
    return { n = 2, lt, "cc.Node", object = object }
end
local more = {
    { "cast to its own class", "cast", function() return { n = 2, node(), "cc.Node" } end, "arg1" },
    { "cast to a base class", "cast", function() return { n = 2, node(), "cc.Ref" } end, "arg1" },
    { "cast to the socket's name without its prefix", "cast", function() return { n = 2, node(), "CClientSocket" } end, "nil" },
    { "cast to the QR node's name without its prefix", "cast", function() return { n = 2, node(), "QrNode" } end, "nil" },
    { "cast to io's file metatable", "cast", function() return { n = 2, node(), "FILE*" } end, "nil" },
    { "cast to SQLite's database metatable", "cast", function() return { n = 2, node(), dbType } end, "nil" },
    { "cast to a registry table", "cast", function() return { n = 2, node(), "_LOADED" } end, "nil" },
    { "cast of a file", "cast", function() return { n = 2, io.stdout, "cc.Node" } end, "nil" },
    { "cast of a database", "cast", function() return { n = 2, db, "cc.Node" } end, "nil" },
    { "cast of a table without an object", "cast", function() return { n = 2, { [".c_instance"] = 5 }, "cc.Node" } end, "nil" },
    -- A registered class that the object is not: the caller's word, unchecked (the cast's contract).
    { "cast to a derived class", "cast", function() return { n = 2, node(), "cc.Sprite" } end, "arg1" },
    { "type of a file", "type", function() return { n = 1, io.stdout } end, '"userdata"' },
    { "type of a database", "type", function() return { n = 1, db } end, '"userdata"' },
    { "inherit into a table with a metatable", "inherit",
      function() return { n = 2, setmetatable({}, {}), node() } end, "nothing" },
    { "setpeer to a table with a field", "setpeer", function() return { n = 2, node(), { x = 1 } } end, "nothing" },
}
for _, row in ipairs(more) do
    local what, name, make, answer = row[1], row[2], row[3], row[4]
    judge(what, outcome(caller(name), make()), expected(name, answer))
end

-- A table made by tolua.inherit stands for its object in casts and bindings, and keeps its metatable.
local args = inheriting()
local lt, object = args[1], args.object
judge("cast of an inheriting table", describe(tolua.cast(lt, "cc.Node"), { n = 1, object }), "arg1")
object:setName("held")
judge("binding given an inheriting table", tostring(cc.Node.getName(lt)), "held")
local own = {}
local withMeta = setmetatable({}, own)
tolua.inherit(withMeta, object)
t.check(getmetatable(withMeta) == own and rawequal(rawget(withMeta, ".c_instance"), object), "inherit keeps the metatable")

-- A peer: fields stored on the node go to it; nil takes it away.
local peered = node()
local peerTable = { x = 1 }
tolua.setpeer(peered, peerTable)
t.check(rawequal(tolua.getpeer(peered), peerTable) and peered.x == 1, "peer set")
peered.y = 2
t.check(rawget(peerTable, "y") == 2, "a field stored on the node goes to its peer")
tolua.setpeer(peered, nil)
t.check(tolua.getpeer(peered) == nil and peered.x == nil, "peer taken away")

-- Ownership changes nothing: the engine's reference counting keeps the node alive.
local parent = node()
parent:retain()
local child = node()
parent:addChild(child)
tolua.takeownership(child)
child = nil
collectgarbage("collect")
collectgarbage("collect")
t.check(parent:getChildrenCount() == 1, "the child lives on")
parent:removeAllChildren()
parent:release()
db:close()

if #failures > 0 then t.fail(#failures .. " answers differ:\n" .. table.concat(failures, "\n")) end
t.done()
