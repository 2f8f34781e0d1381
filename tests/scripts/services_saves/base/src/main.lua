-- Saves as scripts see them when they fail: every save completion gets "" where it would name a file
-- that was not written. And every handler a save or a capture takes is let go after its one answer,
-- or at once when the request is refused or dropped.
local t = require("testlib")
local check, eq = t.check, t.eq

local writable = cc.FileUtils:getInstance():getWritablePath()
local missing = writable .. "missing/dir/"

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local node = QrNode:createQrNode("SAVES", 40)
scene:addChild(node)

local resized = {}
function onResized(saved, moved) resized[#resized + 1] = { saved, moved } end

-- 1000 requests of each kind, mixed outcomes; the registry holds as many handlers afterwards as before.
local function handlersAreLetGo()
    local before
    local saves, savesStarted, savesAnswered = 1000, 0, 0
    local batches, batch, firstAnswered = 20, 0, true
    t.everyFrame(function()
        if not before then
            before = t.handlerCount()
            for i = 1, saves do
                -- Half cannot be written, half are refused (no PNG or JPEG name).
                local name = i % 2 == 0 and (missing .. "n.png") or "n.gif"
                if node:saveQrToFile(name, function(path)
                    eq(path, "", "a save that was not written")
                    savesAnswered = savesAnswered + 1
                end) then
                    savesStarted = savesStarted + 1
                end
            end
            eq(savesStarted, saves / 2, "saves started")
        end
        -- A batch of 50 captures once the previous batch is answered: the first waits for its frame,
        -- the others are dropped.
        if firstAnswered and batch < batches then
            batch = batch + 1
            firstAnswered = false
            captureScreenWithArea({ x = 0, y = 0, width = 8, height = 8 }, missing .. "c.png", function(ok, path)
                eq(ok, false, "capture into a missing folder")
                eq(path, "", "capture into a missing folder")
                firstAnswered = true
            end)
            for _ = 2, 50 do
                captureScreenWithArea({ x = 0, y = 0, width = 8, height = 8 }, "dropped.png",
                    function() t.fail("a dropped capture's handler was called") end)
            end
        end
        if savesAnswered == savesStarted and batch == batches and firstAnswered then
            eq(t.handlerCount(), before, "handlers held after 1000 saves and 1000 captures")
            t.done()
            return true
        end
        return false
    end)
end

-- The first answers: a save that is written names its file; one that is not gets "".
local answers = {}
eq(node:saveQrToFile("qr.png", function(path) answers.saved = path end), true, "save started")
eq(node:saveQrToFile(missing .. "x.png", function(path) answers.notSaved = path end), true,
   "a save into a missing folder starts")
captureScreenWithArea({ x = 0, y = 0, width = 8, height = 8 }, missing .. "shot.png",
    function(ok, path) answers.shot = { ok, path } end)
t.waitFor(function() return answers.saved and answers.notSaved and answers.shot end, function()
    eq(answers.saved, writable .. "qr.png", "a written save names its file")
    eq(answers.notSaved, "", "a save into a missing folder")
    eq(answers.shot[1], false, "a capture into a missing folder")
    eq(answers.shot[2], "", "a capture into a missing folder")
    check(not t.exists(missing), "no folder was made")

    -- A resize whose file cannot be moved into place, and one of a size no render texture takes.
    reSizeGivenFile(writable .. "qr.png", missing .. "small.png", "onResized", 8)
    reSizeGivenFile(writable .. "qr.png", writable .. "huge.png", "onResized", 30000)
    t.waitFor(function() return #resized == 2 end, function()
        for i = 1, 2 do
            eq(resized[i][1], "", "resize " .. i .. ": the saved path")
            eq(resized[i][2], "", "resize " .. i .. ": dst")
        end
        check(not t.exists(writable .. "tmp.png"), "tmp.png is not left behind")
        check(not t.exists(writable .. "huge.png"), "no huge picture")
        handlersAreLetGo()
    end, 300, "the failed resizes")
end, 300, "the first saves")
t.giveUpAfter(1800)
