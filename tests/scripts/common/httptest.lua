-- Shared pieces of the transfer script tests: the test HTTP server's address and the bytes it sends.
local M = {}

-- "http://127.0.0.1:PORT" of the server that setup.sh started.
function M.base()
    local file = assert(io.open(os.getenv("TEST_WORK_DIR") .. "/http.port"), "no http.port")
    local port = tonumber(file:read("*l"))
    file:close()
    return "http://127.0.0.1:" .. port
end

-- The bytes of /bytes/N and /chunked/N: byte i is i % 251.
function M.body(size)
    local cycle = {}
    for i = 0, 250 do cycle[#cycle + 1] = string.char(i) end
    cycle = table.concat(cycle)
    local whole = string.rep(cycle, math.floor(size / 251))
    return whole .. cycle:sub(1, size % 251)
end

-- Files as the test library reads and writes them.
M.read = require("testlib").readFile
M.write = require("testlib").writeFile

-- Lower-case hex of the bytes, as the server's /echo writes them.
function M.hex(bytes)
    return (bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

-- The /echo line of one part.
function M.echoLine(name, filename, contentType, bytes)
    return "name=" .. name .. ";filename=" .. filename .. ";type=" .. contentType .. ";bytes=" .. M.hex(bytes) .. "\n"
end

return M
