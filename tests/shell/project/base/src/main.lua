-- Saves "saved.txt" into the writable path that the shell gave it, holding the path of the project's
-- config.json as the engine finds it, then ends with exit code 0.
local t = require("testlib")
local files = cc.FileUtils:getInstance()
local writable = files:getWritablePath()
t.check(files:isDirectoryExist(writable), "the writable path " .. writable .. " exists")
t.check(files:writeStringToFile(files:fullPathForFilename("config.json"), writable .. "saved.txt"),
        "saved into " .. writable)
t.afterFrames(1, t.done)
