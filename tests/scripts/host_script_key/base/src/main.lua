-- Runs only enciphered: the file the client loaded begins with the sign, so this text ran only
-- because the client derived the right key from "winReCfg.ini".
local t = require("testlib")
local sign = "host-script-key-material"
local file = io.open("base/src/main.lua", "rb")
local head = file and file:read(#sign)
if file then file:close() end
t.eq(head, sign, "base/src/main.lua begins with the sign")
t.done()
