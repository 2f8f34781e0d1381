-- The sqlite3 module table: its functions, constants, read-only rule, versions and the ways open ends.
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raises, raisesAt, text = C.ret, C.raises, C.raisesAt, C.text

local function pick(names)
    local values = {}
    for name in names:gmatch("%S+") do values[name] = sqlite3[name] end
    return values
end

local functions = "__newindex backup_init complete lversion open open_memory open_ptr version"
    .. (C.windows and "" or " temp_directory")

local function expectedNames()
    local list = {}
    for name in functions:gmatch("%S+") do list[#list + 1] = name .. ":function" end
    table.sort(list)
    return table.concat(list, " ")
end

-- Objects kept to the end: two objects over one connection are not left to the collector mid-run.
local kept = {}

local function openCode(...)
    local db, code, msg = sqlite3.open(...)
    return type(db), code, msg
end

local rows = {
    { "the global is the loaded module", function() return type(sqlite3), package.loaded.sqlite3 == sqlite3 end,
      ret("table", true) },
    { "the module's functions, and nothing else but the constants", function()
        local names, constants = {}, 0
        for k, v in pairs(sqlite3) do
            if type(v) == "number" then constants = constants + 1 else names[#names + 1] = k .. ":" .. type(v) end
        end
        table.sort(names)
        return constants, table.concat(names, " ")
    end, ret(74, expectedNames()) },
    { "result codes", function() return pick("OK ERROR INTERNAL PERM ABORT BUSY LOCKED NOMEM READONLY INTERRUPT IOERR CORRUPT "
        .. "NOTFOUND FULL CANTOPEN PROTOCOL EMPTY SCHEMA TOOBIG CONSTRAINT MISMATCH MISUSE NOLFS FORMAT RANGE NOTADB ROW DONE") end,
      ret({ OK = 0, ERROR = 1, INTERNAL = 2, PERM = 3, ABORT = 4, BUSY = 5, LOCKED = 6, NOMEM = 7, READONLY = 8, INTERRUPT = 9,
            IOERR = 10, CORRUPT = 11, NOTFOUND = 12, FULL = 13, CANTOPEN = 14, PROTOCOL = 15, EMPTY = 16, SCHEMA = 17,
            TOOBIG = 18, CONSTRAINT = 19, MISMATCH = 20, MISUSE = 21, NOLFS = 22, FORMAT = 24, RANGE = 25, NOTADB = 26,
            ROW = 100, DONE = 101 }) },
    { "column types", function() return pick("INTEGER FLOAT TEXT BLOB NULL") end,
      ret({ INTEGER = 1, FLOAT = 2, TEXT = 3, BLOB = 4, NULL = 5 }) },
    { "authorizer codes", function() return pick("CREATE_INDEX CREATE_TABLE CREATE_TEMP_INDEX CREATE_TEMP_TABLE "
        .. "CREATE_TEMP_TRIGGER CREATE_TEMP_VIEW CREATE_TRIGGER CREATE_VIEW DELETE DROP_INDEX DROP_TABLE DROP_TEMP_INDEX "
        .. "DROP_TEMP_TABLE DROP_TEMP_TRIGGER DROP_TEMP_VIEW DROP_TRIGGER DROP_VIEW INSERT PRAGMA READ SELECT TRANSACTION "
        .. "UPDATE ATTACH DETACH ALTER_TABLE REINDEX ANALYZE CREATE_VTABLE DROP_VTABLE FUNCTION SAVEPOINT") end,
      ret({ CREATE_INDEX = 1, CREATE_TABLE = 2, CREATE_TEMP_INDEX = 3, CREATE_TEMP_TABLE = 4, CREATE_TEMP_TRIGGER = 5,
            CREATE_TEMP_VIEW = 6, CREATE_TRIGGER = 7, CREATE_VIEW = 8, DELETE = 9, DROP_INDEX = 10, DROP_TABLE = 11,
            DROP_TEMP_INDEX = 12, DROP_TEMP_TABLE = 13, DROP_TEMP_TRIGGER = 14, DROP_TEMP_VIEW = 15, DROP_TRIGGER = 16,
            DROP_VIEW = 17, INSERT = 18, PRAGMA = 19, READ = 20, SELECT = 21, TRANSACTION = 22, UPDATE = 23, ATTACH = 24,
            DETACH = 25, ALTER_TABLE = 26, REINDEX = 27, ANALYZE = 28, CREATE_VTABLE = 29, DROP_VTABLE = 30, FUNCTION = 31,
            SAVEPOINT = 32 }) },
    { "open flags", function() return pick("OPEN_READONLY OPEN_READWRITE OPEN_CREATE OPEN_URI OPEN_MEMORY OPEN_NOMUTEX "
        .. "OPEN_FULLMUTEX OPEN_SHAREDCACHE OPEN_PRIVATECACHE") end,
      ret({ OPEN_READONLY = 1, OPEN_READWRITE = 2, OPEN_CREATE = 4, OPEN_URI = 64, OPEN_MEMORY = 128, OPEN_NOMUTEX = 32768,
            OPEN_FULLMUTEX = 65536, OPEN_SHAREDCACHE = 131072, OPEN_PRIVATECACHE = 262144 }) },
    { "no AUTH, NOTICE, WARNING, extended codes or activate_cerod", function()
        return sqlite3.AUTH, sqlite3.NOTICE, sqlite3.WARNING, sqlite3.CONSTRAINT_UNIQUE, sqlite3.activate_cerod
    end, ret(nil, nil, nil, nil, nil) },
    { "the module is its own metatable, without __index", function()
        return getmetatable(sqlite3) == sqlite3, rawget(sqlite3, "__index")
    end, ret(true, nil) },
    { "a new key is refused without a position", function() sqlite3.brand_new = 1 end,
      raises("attempt to change readonly table") },
    { "the refused key stays absent", function() pcall(function() sqlite3.brand_new = 1 end) return rawget(sqlite3, "brand_new") end,
      ret(nil) },
    { "an existing key can be changed", function()
        sqlite3.OK = 5
        local changed = sqlite3.OK
        sqlite3.OK = 0
        return changed, sqlite3.OK
    end, ret(5, 0) },
    { "rawset goes past the rule", function()
        rawset(sqlite3, "raw_key", 1)
        local v = sqlite3.raw_key
        rawset(sqlite3, "raw_key", nil)
        return v
    end, ret(1) },
    { "version is the running SQLite's", function()
        local db = C.mem()
        local v = C.first(db, "SELECT sqlite_version()")
        db:close()
        return sqlite3.version() == v, sqlite3.version()
    end, ret(true, text("^%d+%.%d+%.%d+$")) },
    { "lversion", function() return sqlite3.lversion() end, ret("0.9.6") },
    { "complete: a finished statement", function() return sqlite3.complete("select 1;") end, ret(true) },
    { "complete: no semicolon", function() return sqlite3.complete("select 1") end, ret(false) },
    { "complete: empty", function() return sqlite3.complete("") end, ret(false) },
    { "complete: a trigger body still open", function() return sqlite3.complete("CREATE TRIGGER t AFTER INSERT ON x BEGIN SELECT 1;") end,
      ret(false) },
    { "complete: a table", function() return sqlite3.complete({}) end,
      raisesAt("bad argument #1 to 'complete' (string expected, got table)") },

    { "open: default flags create the file", function()
        local path = C.file("created.db")
        local db = sqlite3.open(path)
        local rc = db:exec("CREATE TABLE x(a)")
        db:close()
        return rc, t.exists(path)
    end, ret(0, true) },
    { "open: flags 0", function() return openCode(C.file("f0.db"), 0) end, ret("nil", 21, "bad parameter or other API misuse") },
    { "open: flags READONLY+READWRITE", function() return openCode(C.file("f3.db"), 3) end,
      ret("nil", 21, "bad parameter or other API misuse") },
    { "open: flags READONLY+CREATE", function() return openCode(C.file("f5.db"), 5) end,
      ret("nil", 21, "bad parameter or other API misuse") },
    { "open: a missing folder", function() return openCode(C.dir .. "no/such/folder/x.db") end,
      ret("nil", 14, "unable to open database file") },
    { "open: a folder", function() return openCode(C.dir) end, ret("nil", 14, "unable to open database file") },
    { "open: READONLY on a missing file", function() return openCode(C.file("missing_ro.db"), sqlite3.OPEN_READONLY) end,
      ret("nil", 14, "unable to open database file") },
    { "open: READWRITE without CREATE on a missing file", function()
        return openCode(C.file("missing_rw.db"), sqlite3.OPEN_READWRITE)
    end, ret("nil", 14, "unable to open database file") },
    { "open: a read-only database refuses writes", function()
        local path = C.file("readonly.db")
        local w = sqlite3.open(path)
        w:exec("CREATE TABLE x(a)")
        w:close()
        local db = sqlite3.open(path, sqlite3.OPEN_READONLY)
        local rc, msg = db:exec("INSERT INTO x VALUES (1)"), db:errmsg()
        db:close()
        return rc, msg
    end, ret(8, "attempt to write a readonly database") },
    { "open: flags as a numeric string", function() local db = sqlite3.open(":memory:", "6") return db:exec("SELECT 1") end,
      ret(0) },
    { "open: \"\" is a private temporary database", function()
        local db = sqlite3.open("")
        return db:exec("CREATE TABLE x(a); INSERT INTO x VALUES (1)"), C.first(db, "SELECT count(*) FROM x")
    end, ret(0, 1) },
    { "open: \":memory:\"", function() local db = sqlite3.open(":memory:") return db:db_filename("main") end, ret("") },
    { "open: MEMORY flag", function()
        local db = sqlite3.open("named", sqlite3.OPEN_READWRITE + sqlite3.OPEN_CREATE + sqlite3.OPEN_MEMORY)
        return db:exec("CREATE TABLE x(a)"), db:db_filename("main")
    end, ret(0, "") },
    { "open: URI flag", function()
        local db = sqlite3.open("file:urimem?mode=memory", sqlite3.OPEN_READWRITE + sqlite3.OPEN_CREATE + sqlite3.OPEN_URI)
        return type(db), db:exec("CREATE TABLE x(a)"), db:db_filename("main")
    end, ret("userdata", 0, "") },
    { "open: a number file name", function()
        local db = sqlite3.open(42, sqlite3.OPEN_READWRITE + sqlite3.OPEN_CREATE + sqlite3.OPEN_MEMORY)
        return type(db)
    end, ret("userdata") },
    { "open: no file name", function() return sqlite3.open() end,
      raisesAt("bad argument #1 to 'open' (string expected, got no value)") },
    { "open: a table as file name", function() return sqlite3.open({}) end,
      raisesAt("bad argument #1 to 'open' (string expected, got table)") },
    { "open: a table as flags", function() return sqlite3.open(":memory:", {}) end,
      raisesAt("bad argument #2 to 'open' (number expected, got table)") },
    { "open_memory ignores its arguments", function()
        local db = sqlite3.open_memory("ignored.db", 0)
        return db:exec("CREATE TABLE x(a)"), db:db_filename("main")
    end, ret(0, "") },
    { "open_ptr: a string", function() return sqlite3.open_ptr("x") end,
      raisesAt("bad argument #1 to 'open_ptr' (userdata expected, got string)") },
    { "open_ptr wraps the same connection", function()
        local db = C.mem("CREATE TABLE shared(a); INSERT INTO shared VALUES (7)")
        local other = sqlite3.open_ptr(db:get_ptr())
        local value = C.first(other, "SELECT a FROM shared")
        kept[#kept + 1] = { db, other }
        return rawequal(other, db), value
    end, ret(false, 7) },
    { "open_ptr: after the other object's close, close answers 21 once, then raises; other methods raise", function()
        local db = C.mem()
        local other = sqlite3.open_ptr(db:get_ptr())
        local closedOther = other:close()
        local closedDb = db:close()
        local again = { pcall(function() return db:close() end) }
        local exec = { pcall(function() return db:exec("SELECT 1") end) }
        return closedOther, closedDb, db:isopen(), again[2], exec[2]
    end, ret(0, 21, false, C.prefixed("calling 'close' on bad self (attempt to use closed sqlite database)"),
             C.prefixed("calling 'exec' on bad self (attempt to use closed sqlite database)")) },
    { "open_ptr runs SQLite on the connection: errcode 0 after an earlier failure", function()
        local db = C.mem()
        db:exec("SELECE 1")
        local before = db:errcode()
        kept[#kept + 1] = { db, sqlite3.open_ptr(db:get_ptr()) }
        return before, db:errcode(), db:errmsg()
    end, ret(1, 0, "not an error") },
}

if C.windows then
    rows[#rows + 1] = { "temp_directory is absent on Windows", function() return sqlite3.temp_directory end, ret(nil) }
else
    rows[#rows + 1] = { "temp_directory answers the real previous value", function()
        local first = sqlite3.temp_directory()
        local r1 = sqlite3.temp_directory(C.dir .. "a")
        local r2 = sqlite3.temp_directory()
        local r3 = sqlite3.temp_directory(C.dir .. "b")
        local r4 = sqlite3.temp_directory(nil)
        local r5 = sqlite3.temp_directory()
        return first, r1, r2, r3, r4, r5
    end, ret(nil, nil, C.dir .. "a", C.dir .. "a", C.dir .. "b", nil) }
    rows[#rows + 1] = { "temp_directory: a table", function() return sqlite3.temp_directory({}) end,
                        raisesAt("bad argument #1 to 'temp_directory' (string expected, got table)") }
end

C.run("module", rows)
