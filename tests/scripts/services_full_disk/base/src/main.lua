-- Saves on a full disk: the client runs with its files capped at 12 KiB (file_size_limit), so every
-- write past that fails part-way as on a full disk. A failed save answers as a failure and never costs
-- what the file held before; teardown.sh judges the log files the quit left.
local t = require("testlib")
local eq, check, readFile = t.eq, t.check, t.readFile

local writable = cc.FileUtils:getInstance():getWritablePath()
t.giveUpAfter(60 * 60, "saves on a full disk")

-- A value file keeps its earlier keys when a value too large for the disk cannot be saved.
saveByEncrypt("settings", "volume", "80")
saveByEncrypt("settings", "user", "player")
saveByEncrypt("settings", "token", "t0k3n")
local settings = readFile(writable .. "settings")
check(settings and #settings > 0, "the settings file is written")
check(select("#", saveByEncrypt("settings", "avatar", string.rep("a", 4000))) == 0,
      "saveByEncrypt returns nothing")
eq(readByDecrypt("settings", "volume"), "80", "volume after a failed save")
eq(readByDecrypt("settings", "user"), "player", "user after a failed save")
eq(readByDecrypt("settings", "avatar"), "", "the value that did not fit")
eq(readFile(writable .. "settings"), settings, "the settings file, byte for byte")

-- A voice record that cannot be written whole is answered with "" (one that fits names its file).
local recorder = AudioRecorder:getInstance()
recorder:init(writable .. "rec", writable .. "voices")
local function record(a, voice)
    local cmd = CCmd_Data:create(12 + #voice)
    cmd:pushdword(a) cmd:pushdword(0) cmd:pushdword(#voice) cmd:pushByteData(voice)
    cmd:resetread()
    local answers = {}
    recorder:saveRecordFile(cmd, function(...) answers[#answers + 1] = { ... } end)
    eq(#answers, 1, "a save calls its handler once, at once")
    return answers[1]
end
local small = record(1, string.rep("v", 100))
eq(small[1], 1, "a of the record that fits")
eq(readFile(small[3]), string.rep("v", 100), "the record that fits")
local large = record(2, string.rep("w", 15000))
eq(large[1], 2, "a of the record that does not fit")
eq(large[3], "", "the path of a record that does not fit")

-- A picture that cannot be written whole is answered with "" and leaves the earlier one of its name.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local invite = QrNode:createQrNode("INVITE", 64)
local noisy = QrNode:createQrNode(string.rep("0123456789abcdef", 120), 1024)
scene:addChild(invite)
scene:addChild(noisy)
local answers = {}
check(invite:saveQrToFile("invite.png", function(path) answers.first = path end), "the first save starts")
t.waitFor(function() return answers.first end, function()
    eq(answers.first, writable .. "invite.png", "the first save names its file")
    local picture = readFile(writable .. "invite.png")
    check(picture and #picture > 0, "the first picture is written")
    check(noisy:saveQrToFile("invite.png", function(path) answers.second = path end), "the second save starts")
    t.waitFor(function() return answers.second end, function()
        eq(answers.second, "", "a picture too large for the disk")
        eq(readFile(writable .. "invite.png"), picture, "the earlier picture, byte for byte")

        -- The log: 3,000 entries of about 1 KB, two a frame and then the rest at once; the files keep
        -- entries 1 to N, those written before the disk filled.
        local log = LogAsset:getInstance()
        log:init(writable .. "logs", true, false)
        local pad = string.rep("p", 1000)
        local n = 0
        local function logUpTo(last)
            while n < last do
                n = n + 1
                log:logData('{"n":' .. n .. ',"pad":"' .. pad .. '"}')
            end
        end
        t.everyFrame(function(frame)
            logUpTo(math.min(2 * frame, 60))
            if frame < 30 then return false end
            logUpTo(3000)
            t.done()
            return true
        end)
    end, 600, "the second save")
end, 600, "the first save")
