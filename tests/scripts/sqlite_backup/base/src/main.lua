-- Online backup between two databases: stepping, the page counts, finishing, refusal, and closing
-- either database while a backup is unfinished (which must neither hang nor crash).
local t = require("testlib")
local C = require("sqlite_cases")
local ret, raisesAt, text = C.ret, C.raisesAt, C.text
local mem, first = C.mem, C.first

local closedBackup = "attempt to use closed sqlite database backup"

-- A source of several pages, an empty destination and a backup between them.
local function pair()
    local src = mem("CREATE TABLE big(b); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 40) "
        .. "INSERT INTO big SELECT zeroblob(2000) FROM c")
    local dst = mem()
    return sqlite3.backup_init(dst, "main", src, "main"), dst, src
end

local function finished()
    local bu = pair()
    bu:step(-1)
    bu:finish()
    return bu
end

local rows = {
    { "backup_init gives a userdata without its own text", function() return type(pair()), tostring(pair()) end,
      ret("userdata", text("^userdata: ")) },
    { "remaining and pagecount are 0 before the first step", function() local bu = pair() return bu:remaining(), bu:pagecount() end,
      ret(0, 0) },
    { "step(1) copies one page of many", function()
        local bu = pair()
        local rc = bu:step(1)
        return rc, bu:pagecount() > 10, bu:remaining() == bu:pagecount() - 1
    end, ret(0, true, true) },
    { "step(-1) copies the rest; finish answers 0 and the copy is whole", function()
        local bu, dst = pair()
        bu:step(1)
        local rc = bu:step(-1)
        return rc, bu:remaining(), bu:finish(), first(dst, "SELECT count(*), sum(length(b)) FROM big")
    end, ret(101, 0, 0, 40, 80000) },
    { "a backup keeps both databases from the collector", function()
        local bu = pair()
        collectgarbage()
        collectgarbage()
        return bu:step(-1), bu:finish()
    end, ret(101, 0) },
    { "step needs a number", function() pair():step() end, raisesAt("bad argument #1 to 'step' (number expected, got no value)") },
    { "backup_init refused: nothing returned, the reason in the destination", function()
        local db = mem()
        local n = select("#", sqlite3.backup_init(db, "main", db, "main"))
        return n, db:errcode(), db:errmsg()
    end, ret(0, 1, "source and destination must be distinct") },
    { "backup_init refused: an unknown database name", function()
        local src, dst = mem(), mem()
        local n = select("#", sqlite3.backup_init(dst, "main", src, "nosuch"))
        return n, dst:errcode(), dst:errmsg()
    end, ret(0, 1, "unknown database nosuch") },
    { "backup_init with a closed database", function()
        local dst = mem()
        dst:close()
        sqlite3.backup_init(dst, "main", mem(), "main")
    end, raisesAt("bad argument #1 to 'backup_init' (attempt to use closed sqlite database)") },
    { "backup_init with a table as source", function() sqlite3.backup_init(mem(), "main", {}, "main") end,
      raisesAt("bad argument #3 to 'backup_init' (:sqlite3 expected, got table)") },
    { "backup_init with a table as name", function() sqlite3.backup_init(mem(), {}, mem(), "main") end,
      raisesAt("bad argument #2 to 'backup_init' (string expected, got table)") },
    { "after finish: step", function() finished():step(1) end, raisesAt("calling 'step' on bad self (" .. closedBackup .. ")") },
    { "after finish: remaining", function() finished():remaining() end,
      raisesAt("calling 'remaining' on bad self (" .. closedBackup .. ")") },
    { "after finish: pagecount", function() finished():pagecount() end,
      raisesAt("calling 'pagecount' on bad self (" .. closedBackup .. ")") },
    { "after finish: finish", function() finished():finish() end,
      raisesAt("calling 'finish' on bad self (" .. closedBackup .. ")") },
    { "a backup method on a database", function() local bu = pair() bu.step(mem(), 1) end,
      raisesAt("bad argument #1 to 'step' (:sqlite3:bu expected, got userdata)") },
    { "closing the source of an unfinished backup answers 5 and closes the object", function()
        local bu, dst, src = pair()
        bu:step(1)
        return src:close(), src:isopen()
    end, ret(5, false) },
    -- The destination closed under an unfinished backup: no hang, no crash; finishing afterwards
    -- either answers a code or raises.
    { "closing the destination of an unfinished backup", function()
        local bu, dst = pair()
        bu:step(1)
        local rc = dst:close()
        local ok, result = pcall(bu.finish, bu)
        return rc, dst:isopen(), ok and type(result) or "raised"
    end, ret(0, false, C.like("a number or raised", function(v) return v == "number" or v == "raised" end)) },
}

C.run("backup", rows)
