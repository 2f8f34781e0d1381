-- removeDirectory: dot entries kept, a missing path, a symbolic link not followed.
local t = require("testlib")
local check = t.check
local exists = t.exists
-- A symbolic link made with the host's ln; a client under Wine cannot start it (nor could it see a
-- Unix link as a link), so there the link cases are left out.
local function link(target, name) return os.execute("ln -s '" .. target .. "' '" .. name .. "'") == 0 end
local canLink = package.config:sub(1, 1) == "/"
local function write(path, text)
    local f = assert(io.open(path, "wb"))
    f:write(text)
    f:close()
end

local work = os.getenv("TEST_WORK_DIR") .. "/writable"
local root = work .. "/tree"
check(createDirectory(root .. "/sub/deep"), "createDirectory")
check(createDirectory(root .. "/keep"), "createDirectory keep")
check(createDirectory(work .. "/outside"), "createDirectory outside")
write(root .. "/a.txt", "a")
write(root .. "/sub/b.txt", "b")
write(root .. "/sub/deep/c.txt", "c")
write(root .. "/.hidden", "h")
write(root .. "/keep/.dot", "d")
write(root .. "/keep/gone.txt", "g")
write(work .. "/outside/precious.txt", "p")
check(not canLink or link(work .. "/outside", root .. "/link"), "make link")

check(removeDirectory(root) == true, "removeDirectory result")
check(not exists(root .. "/a.txt") and not exists(root .. "/sub"), "files and subfolders removed")
check(exists(root .. "/.hidden") and exists(root .. "/keep/.dot"), "dot entries kept")
check(not exists(root .. "/keep/gone.txt"), "other entries beside a dot entry removed")
check(not exists(root .. "/link"), "link removed")
check(exists(work .. "/outside/precious.txt"), "link target untouched")
if canLink then
    -- A link named with a trailing separator goes as a link too.
    check(link(work .. "/outside", root .. "/link"), "make link again")
    check(removeDirectory(root .. "/link/") == true, "removeDirectory of link/")
    check(exists(work .. "/outside/precious.txt"), "link/ target untouched")
    check(not exists(root .. "/link"), "link/ removed")
end

-- The current folder is the project folder before and after.
local before = io.open("config.json")
check(before ~= nil, "current folder is the project folder")
if before then before:close() end

check(removeDirectory(work .. "/no/such/folder") == true, "missing path")
local after = io.open("config.json")
check(after ~= nil, "current folder unchanged")
if after then after:close() end

write(root .. "/.hidden", "h")
os.remove(root .. "/.hidden")
os.remove(root .. "/keep/.dot")
check(removeDirectory(root) == true and not exists(root), "tree without dot entries goes entirely")
check(select("#", removeDirectory()) == 0, "no argument gives no value")

t.done()
