-- Calls every native function the host registers (globals, and the functions of every class and
-- module table) with random arguments: nil, booleans, odd numbers, strings with zero bytes, tables
-- (one whose metamethods raise), functions, objects of any class, dead objects. Each call must work
-- or raise a Lua error; a crash or a sanitizer report fails the process. FUZZ_SEED and FUZZ_CALLS
-- choose the run (tests/fuzz/run.sh lua_bindings varies the seed).
local t = require("testlib")

local seed = tonumber(os.getenv("FUZZ_SEED") or "") or 14
local total = tonumber(os.getenv("FUZZ_CALLS") or "") or 4000
local perFrame = 100
-- FUZZ_TRACE=1 names every call before it is made (to find the one that hangs or crashes).
local trace = os.getenv("FUZZ_TRACE")

-- Park-Miller: exact in doubles, the same sequence on every machine.
local state = seed % 2147483646 + 1
local function random(n)
    state = (16807 * state) % 2147483647
    return state % n + 1
end
local function pick(list) return list[random(#list)] end

-- Names left alone: they start programs, quit, or wait as long as told (the socket thread's sleep,
-- the frame interval: 1e300 seconds stops the frames); release gives up a reference the script may
-- not hold (reference counting is the script's contract, as in the engine).
local skipped = { openURL = true, onUpDateBaseApp = true, endToLua = true, setwaittime = true,
                  setAnimationInterval = true, release = true }
-- Folder functions get paths inside the work folder only.
local sandbox = os.getenv("TEST_WORK_DIR") .. "/writable/sandbox"
local confined = { removeDirectory = true, createDirectory = true }

-- The standard library and the Lua libraries the host preloads are not the host's own.
local standard = {}
for _, name in ipairs({ "_G", "string", "table", "math", "io", "os", "debug", "coroutine", "package",
                        "tolua", "socket", "mime", "ltn12", "cjson", "assert", "collectgarbage", "dofile", "error",
                        "gcinfo", "getfenv", "getmetatable", "ipairs", "load", "loadfile", "loadstring", "module",
                        "newproxy", "next", "pairs", "pcall", "print", "rawequal", "rawget", "rawset", "require",
                        "select", "setfenv", "setmetatable", "tonumber", "tostring", "type", "unpack", "xpcall" })
do standard[name] = true end

local function isNative(f)
    return type(f) == "function" and debug.getinfo(f, "S").what == "C"
end

-- Every native function reachable from the globals: { name, fn, owner } (owner: its class table).
local targets = {}
local seen = {}
local function collect(tbl, prefix, depth)
    if seen[tbl] or depth > 3 then return end
    seen[tbl] = true
    for key, value in pairs(tbl) do
        if type(key) == "string" then
            local name = prefix .. key
            -- Metamethods and tolua's own entries (".call", "__index") are reached through operators.
            local internal = key:sub(1, 2) == "__" or key:sub(1, 1) == "."
            if isNative(value) and not skipped[key] and not internal and not (depth == 1 and standard[key]) then
                targets[#targets + 1] = { name = name, fn = value, owner = tbl, key = key }
            elseif type(value) == "table" and not (depth == 1 and standard[key]) and key ~= "__index"
                and key ~= ".super" and key ~= "loaded" then
                collect(value, name .. ".", depth + 1)
            end
        end
    end
end
collect(_G, "", 1)
table.sort(targets, function(a, b) return a.name < b.name end)
t.check(#targets > 100, "found the host's functions (" .. #targets .. ")")
if os.getenv("FUZZ_LIST") then
    for _, target in ipairs(targets) do print("fuzz_bindings: " .. target.name) end
end

local raising = setmetatable({}, {
    __index = function() error("index") end,
    __newindex = function() error("newindex") end,
    __len = function() error("len") end,
    __tostring = function() error("tostring") end,
})
local numbers = { 0, 1, -1, 2, 255, 256, 65535, 65536, -65536, 2 ^ 31, -2 ^ 31, 2 ^ 32, 2 ^ 53, -2 ^ 63, 2 ^ 64,
                  1e308, -1e308, 0 / 0, 1 / 0, -1 / 0, 0.5, -0.5, 1e-300 }
-- Strings never hold "/" or "\" nor start with ".", so no path leaves the work folder.
local function randomString()
    local n = random(24) - 1
    local bytes = {}
    for i = 1, n do
        local b = random(256) - 1
        if b == 47 or b == 92 or (i == 1 and b == 46) then b = 120 end
        bytes[i] = string.char(b)
    end
    return table.concat(bytes)
end
local strings = { "", "a", "a\0b", "\0", string.rep("x", 70000), "%s%n%d", "\255\254\253", "\240\159\152\128",
                  "123", "-1", "1e400", "nil", "cc.Node", "main", "config.json", "png.png", "x.jpg" }

local objects = {} -- userdata seen so far (some die at the end of their frame)
-- The methods of objects whose classes have no global table (database handles, statements) come
-- from the objects' metatables.
local function remember(value)
    if type(value) ~= "userdata" then return end
    if #objects < 300 then objects[#objects + 1] = value end
    local meta = getmetatable(value)
    if type(meta) == "table" and not seen[meta] then
        local methods = rawget(meta, "__index")
        collect(type(methods) == "table" and methods or meta, "<" .. tostring(rawget(meta, "__name") or "object") .. ">.", 3)
        seen[meta] = true
    end
end

local function argument()
    local kind = random(12)
    if kind == 1 then return nil end
    if kind == 2 then return random(2) == 1 end
    if kind == 3 then return pick(numbers) end
    if kind == 4 then return random(600) - 100 end
    if kind == 5 then return pick(strings) end
    if kind == 6 then return randomString() end
    if kind == 7 then return pick({ {}, { 1, 2, 3 }, { a = 1, b = "x" }, { { {} } }, raising }) end
    if kind == 8 then return function() end end
    if kind >= 9 and #objects > 0 then return pick(objects) end
    return pick(targets).owner
end

local function confine(value)
    if type(value) == "string" then return sandbox .. "/" .. value end
    return value
end

-- The operators, which run the classes' metamethods (arithmetic, comparison, index, call, length,
-- concatenation, text).
local operators = {
    function(a, b) return a + b end, function(a, b) return a - b end, function(a, b) return a * b end,
    function(a, b) return a / b end, function(a, b) return a % b end, function(a, b) return a ^ b end,
    function(a) return -a end, function(a, b) return a == b end, function(a, b) return a < b end,
    function(a, b) return a <= b end, function(a, b) return a .. b end, function(a) return #a end,
    function(a, b) return a[b] end, function(a, b, c) a[b] = c end, function(a, b) return a(b) end,
    function(a) return tostring(a) end,
}

local calls, errors = 0, 0
local function operateOne()
    local a = #objects > 0 and random(2) == 1 and pick(objects) or argument()
    local results = { pcall(pick(operators), a, argument(), argument()) }
    calls = calls + 1
    if not results[1] then errors = errors + 1 end
    for i = 2, #results do remember(results[i]) end
end

local function callOne()
    local target = pick(targets)
    local args, n = {}, random(7) - 1
    -- A method's self: often an object (of any class), sometimes its own class table.
    local first = random(3)
    if first == 1 and #objects > 0 then args[1] = pick(objects) elseif first == 2 then args[1] = target.owner end
    local from = args[1] ~= nil and 2 or 1
    for i = from, from + n - 1 do args[i] = argument() end
    local count = math.max(from + n - 1, 0)
    if confined[target.key] then
        for i = 1, count do args[i] = confine(args[i]) end
    end
    if trace then
        print("fuzz_bindings: call " .. calls + 1 .. " " .. target.name .. " with " .. count .. " arguments")
        io.stdout:flush()
    end
    local results = { pcall(target.fn, unpack(args, 1, count)) }
    calls = calls + 1
    if not results[1] then errors = errors + 1 end
    for i = 2, #results do remember(results[i]) end
end

t.everyFrame(function()
    for _ = 1, perFrame do
        if calls >= total then break end
        if random(8) == 1 then operateOne() else callOne() end
    end
    if calls >= total then
        print(string.format("fuzz_bindings: seed %d, %d functions, %d calls, %d raised", seed, #targets, calls, errors))
        t.done()
        return true
    end
    return false
end)
