-- The sqlite3 global over a real database file: create, bound inserts, queries and errors.
local t = require("testlib")
local check = t.check

local path = os.getenv("TEST_WORK_DIR") .. "/writable/scores.db"
local db = sqlite3.open(path)
check(db ~= nil, "open " .. path)
check(db:exec("CREATE TABLE scores (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, score INTEGER, ratio REAL)") == sqlite3.OK,
      "create table")

local insert = db:prepare("INSERT INTO scores (name, score, ratio) VALUES (?, ?, ?)")
check(insert:bind_values("ann", 10, 0.5) == sqlite3.OK, "bind_values")
check(insert:step() == sqlite3.DONE, "step insert")
check(db:last_insert_rowid() == 1 and db:changes() == 1, "rowid and changes")
check(insert:reset() == sqlite3.OK, "reset")
check(insert:bind(1, "bob") == sqlite3.OK and insert:bind(2, -7) == sqlite3.OK and insert:bind(3, nil) == sqlite3.OK, "bind")
check(insert:step() == sqlite3.DONE, "step second insert")
check(insert:finalize() == sqlite3.OK, "finalize")

local named = db:prepare("INSERT INTO scores (name, score, ratio) VALUES (:name, :score, $ratio)")
check(named:bind_names({ name = "cy\0d", score = 2 ^ 40, ratio = 1.25 }) == sqlite3.OK, "bind_names")
check(named:step() == sqlite3.DONE, "step named insert")
named:finalize()
check(db:total_changes() == 3, "total_changes " .. db:total_changes())

-- Reading back: nrows (named), rows (packed), urows (unpacked), exec callback, get_* on a statement.
local seen = {}
for row in db:nrows("SELECT name, score, ratio FROM scores ORDER BY id") do
    seen[#seen + 1] = row.name .. "/" .. tostring(row.score) .. "/" .. tostring(row.ratio)
end
check(table.concat(seen, ",") == "ann/10/0.5,bob/-7/nil,cy\0d/1099511627776/1.25", "nrows: " .. table.concat(seen, ","))
local total = 0
for row in db:rows("SELECT score FROM scores") do total = total + row[1] end
check(total == 10 - 7 + 2 ^ 40, "rows")
local names = {}
for id, name in db:urows("SELECT id, name FROM scores WHERE score > 0 ORDER BY id") do names[#names + 1] = id .. name end
check(table.concat(names, ",") == "1ann,3cy\0d", "urows: " .. table.concat(names, ","))

local rows = {}
local rc = db:exec("SELECT name, ratio FROM scores ORDER BY id", function(udata, cols, values, colnames)
    rows[#rows + 1] = udata .. cols .. colnames[1] .. "=" .. values[1] .. ":" .. tostring(values[2])
    return 0
end, "u")
check(rc == sqlite3.OK and table.concat(rows, ",") == "u2name=ann:0.5,u2name=bob:nil,u2name=cy:1.25",
      "exec callback: " .. table.concat(rows, ","))
local count = 0
rc = db:exec("SELECT * FROM scores", function() count = count + 1; return 1 end)
check(rc == sqlite3.ABORT and count == 1, "exec callback aborts")

local query = db:prepare("SELECT id, name FROM scores WHERE name = ?")
query:bind_values("bob")
check(query:step() == sqlite3.ROW, "step row")
check(query:get_value(0) == 2 and query:get_value(1) == "bob", "get_value")
local values = query:get_values()
check(values[1] == 2 and values[2] == "bob", "get_values")
local nv = query:get_named_values()
check(nv.id == 2 and nv.name == "bob", "get_named_values")
check(query:step() == sqlite3.DONE, "step done")
query:reset()
local again = 0
for row in query:nrows() do again = again + row.id end
check(again == 2, "statement nrows after reset")
query:finalize()

-- Errors.
local bad, code = db:prepare("SELEKT nothing")
check(bad == nil and code == sqlite3.ERROR, "prepare error")
check(db:errcode() == sqlite3.ERROR and db:errmsg():find("syntax error") ~= nil, "errmsg: " .. db:errmsg())
check(db:exec("INSERT INTO scores (name) VALUES ('ann')") == sqlite3.CONSTRAINT, "constraint")
check(db:errmsg():find("UNIQUE") ~= nil, "constraint errmsg")
local ok, err = pcall(function() for _ in db:nrows("SELECT * FROM missing_table") do end end)
check(not ok and tostring(err):find("no such table") ~= nil, "nrows error: " .. tostring(err))
local two = db:prepare("SELECT ?, ?")
ok, err = pcall(two.bind_values, two, 1)
check(not ok and tostring(err):find("incorrect number of parameters") ~= nil, "bind_values count: " .. tostring(err))
two:finalize()
ok = pcall(function() return two:step() end)
check(not ok, "finalized statement")

check(db:close() == sqlite3.OK, "close")
ok, err = pcall(db.exec, db, "SELECT 1")
check(not ok and tostring(err):find("closed") ~= nil, "closed database: " .. tostring(err))

-- The file holds the data: open it again.
local again_db = sqlite3.open(path)
local n = 0
for row in again_db:nrows("SELECT COUNT(*) AS n FROM scores") do n = row.n end
check(n == 3, "reopened count " .. n)
again_db:close()

local mem = sqlite3.open_memory()
check(mem:exec("CREATE TABLE t(x); INSERT INTO t VALUES (1),(2)") == sqlite3.OK, "memory database")
local sum = 0
for x in mem:urows("SELECT x FROM t") do sum = sum + x end
check(sum == 3, "memory sum")
mem:close()

local none, errcode, errmsg = sqlite3.open("/nonexistent-dir/sub/x.db")
check(none == nil and errcode == sqlite3.CANTOPEN and type(errmsg) == "string", "open failure")

t.done()
