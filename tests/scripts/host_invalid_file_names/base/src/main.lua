-- File names whose bytes are not UTF-8 (a script may hold any bytes): on Windows they name no file, on
-- other systems they are names like any other. Either way no call raises, no worker stops the client,
-- and each call agrees with what the others say of the same name.
local t = require("testlib")
local check, eq = t.check, t.eq
t.giveUpAfter(600, "host_invalid_file_names")

local files = cc.FileUtils:getInstance()
local bad = "bad \255\254 name" -- the bytes 0xFF and 0xFE are never UTF-8
local path = files:getWritablePath() .. bad

-- The answer of a call, which must not raise.
local function answer(what, f, ...)
    local ok, result = pcall(f, ...)
    check(ok, what .. " raised: " .. tostring(result))
    return result
end
local function fileExists(name) return answer("isFileExist", files.isFileExist, files, name) end
local function folderExists(name) return answer("isDirectoryExist", files.isDirectoryExist, files, name) end

eq(fileExists(path), false, "isFileExist before any write")
eq(folderExists(path), false, "isDirectoryExist before any write")
eq(answer("fullPathForFilename", files.fullPathForFilename, files, bad), "", "fullPathForFilename")
eq(answer("getStringFromFile", files.getStringFromFile, files, path), "", "getStringFromFile")

local written = answer("writeStringToFile", files.writeStringToFile, files, "text", path)
eq(fileExists(path), written, "the file exists when it was written")
eq(answer("getStringFromFile", files.getStringFromFile, files, path), written and "text" or "", "read back")
eq(answer("removeFile", files.removeFile, files, path), written, "removeFile removes what was written")
eq(fileExists(path), false, "isFileExist after removeFile")

local made = answer("createDirectory", files.createDirectory, files, path .. "/inner")
eq(folderExists(path .. "/inner"), made, "cc.FileUtils:createDirectory")
eq(answer("createDirectory", createDirectory, path .. "/other"), made, "createDirectory")
eq(answer("removeDirectory", removeDirectory, path), true, "removeDirectory")
eq(folderExists(path), false, "the folder is gone")

answer("saveByEncrypt", saveByEncrypt, bad, "key", "value")
local value = answer("readByDecrypt", readByDecrypt, bad, "key")
check(value == "value" or value == "", "readByDecrypt gives the value saved or nothing: " .. tostring(value))

local ok, message = pcall(require, bad)
check(not ok and tostring(message):find("no script", 1, true), "require finds no script: " .. tostring(message))

-- A worker thread looks the names up too; its load reports to the end.
local reports = {}
game.NewPathManager:GetInstance():ThreadLoadSinglePhasePathFiles({bad .. ".bin", path .. ".bin"},
    function(loaded, total, finished) reports[#reports + 1] = loaded .. "/" .. total .. (finished and " done" or "") end)
t.waitFor(function() return reports[#reports] == "0/0 done" end, function()
    eq(table.concat(reports, ", "), "1/2, 2/2, 0/0 done", "threaded load reports")
    t.done()
end, 300, "the threaded load")
