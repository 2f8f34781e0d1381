-- The script author's guide (docs/scripting.md) against the running client: every function, class and
-- method a script reaches must have a row in the guide's reference, and every row must name something
-- the client offers; and the guide's class example runs.

local t = require("testlib")

-- Lua's own globals and libraries, and what the test library defines.
local stock = {}
for name in ([[assert collectgarbage dofile error gcinfo getfenv getmetatable ipairs load loadfile
    loadstring module newproxy next pairs pcall print rawequal rawget rawset require select setfenv
    setmetatable tonumber tostring type unpack xpcall string table math io os coroutine debug package
    _G __G__TRACKBACK__]]):gmatch("%S+") do
    stock[name] = true
end

local client = {}

-- The functions of a table under prefix, and of its tables down to depth more levels; a table that
-- offers nothing (a class without methods of its own) counts by its own name.
local function walk(prefix, tbl, depth)
    local offers = false
    for key, value in pairs(tbl) do
        if type(key) == "string" and key:sub(1, 2) ~= "__" and key ~= "tolua_ubox" then
            if type(value) == "function" then
                client[prefix .. "." .. key] = true
                offers = true
            elseif type(value) == "table" and depth > 0 and value ~= tbl then
                walk(prefix .. "." .. key, value, depth - 1)
                offers = true
            end
        end
    end
    if not offers then client[prefix] = true end
end

for name, value in pairs(_G) do
    if not stock[name] then
        if type(value) == "function" then
            client[name] = true
        elseif type(value) == "table" then
            walk(name, value, 1)
        end
    end
end

-- Modules that require opens without a file, and the objects of SQLite.
walk("cjson", require("cjson"), 0)
walk("socket", require("socket"), 0)
local db = sqlite3.open_memory()
walk("db", getmetatable(db).__index, 0)
local stmt = db:prepare("SELECT 1")
walk("stmt", getmetatable(stmt).__index, 0)
stmt:finalize()
-- A function context exists only during its call.
local ctxWalked = false
db:create_function("probe", 0, function(ctx)
    walk("ctx", getmetatable(ctx).__index, 0)
    ctxWalked = true
end)
t.check(db:exec("SELECT probe()") == 0 and ctxWalked, "no function context to list")
local copy = sqlite3.open_memory()
local backup = sqlite3.backup_init(copy, "main", db, "main")
walk("backup", getmetatable(backup).__index, 0)
backup:finish()
copy:close()
db:close()

-- The guide's reference: every table row whose first cell starts with a name in backticks.
local guidePath = os.getenv("TEST_PROJECT_DIR") .. "/../../../docs/scripting.md"
local file = t.check(io.open(guidePath, "r"), "cannot open " .. guidePath)
local text = file:read("*a")
file:close()
local reference = text:match("<!%-%- reference %-%->(.*)<!%-%- /reference %-%->")
t.check(reference, "the guide has no reference section")
-- A row that says "not on Windows" names something the Windows build does not offer.
local windows = package.config:sub(1, 1) == "\\"
local guide, rows = {}, 0
for line in reference:gmatch("[^\n]+") do
    local name = line:match("^|%s*`([%w_%.:]+)")
    if name then
        rows = rows + 1
        if not (windows and line:find("not on Windows", 1, true)) then guide[(name:gsub(":", "."))] = true end
    end
end

local function missing(from, to)
    local list = {}
    for name in pairs(from) do
        if not to[name] then list[#list + 1] = name end
    end
    table.sort(list)
    return list
end
local undocumented, absent = missing(client, guide), missing(guide, client)
if #undocumented > 0 then print("offered by the client, not in the guide: " .. table.concat(undocumented, ", ")) end
if #absent > 0 then print("in the guide, not offered by the client: " .. table.concat(absent, ", ")) end
t.check(#undocumented == 0 and #absent == 0, "the guide and the client disagree")
print(string.format("the guide lists all %d names the client offers", rows))

-- The guide's class example runs as it stands.
local example = text:match("<!%-%- example: classes %-%->%s*```lua\n(.-)```")
t.check(example, "the guide has no class example")
local chunk, syntax = loadstring(example, "=classes example")
t.check(chunk, syntax)
local ran, err = pcall(chunk)
t.check(ran, "the class example fails: " .. tostring(err))
t.done()
