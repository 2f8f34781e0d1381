-- Demo project: the main roads of the client in one scene. Fish swim on bundled path files, a
-- packet goes to the test game server and comes back, a QR code is drawn and saved, a value file
-- counts the runs and a SQLite table keeps the best scores. Labels are not bound for scripts: what
-- happens is drawn (status lights, bars) and logged. Without a display the demo saves one frame as a
-- PNG under the writable path and ends by itself.
-- Modules are found through the project folder: base/src/demo/fish.lua is "base.src.demo.fish".

local fish = require("base.src.demo.fish")
local network = require("base.src.demo.network")
local qr = require("base.src.demo.qr")
local storage = require("base.src.demo.storage")

local director = cc.Director:getInstance()
local size = director:getWinSize()

-- Called first with the message of any script error in a callback; the game then ends, since the demo
-- defines no g_LuaErrorHandle (one returning true would keep it running).
function __G__TRACKBACK__(message)
    local text = tostring(message) .. "\n" .. debug.traceback()
    print("demo: script error: " .. text)
    return text -- what the client shows
end

local scene = cc.Scene:create()
local background = cc.DrawNode:create()
background:drawSolidRect(cc.p(0, 0), cc.p(size.width, size.height), cc.c4f(0.05, 0.16, 0.30, 1))
background:drawSolidRect(cc.p(0, 0), cc.p(size.width, 40), cc.c4f(0.76, 0.68, 0.45, 1))
scene:addChild(background)

-- The network light, top left: grey waiting, yellow connected, green packet back, blue closed by the
-- server after the round trip, red failed or no server. DrawNode has no clear: a new node replaces it.
local light
local lightColours = {
    idle = cc.c4f(0.5, 0.5, 0.5, 1), connected = cc.c4f(0.95, 0.85, 0.2, 1), echoed = cc.c4f(0.2, 0.85, 0.3, 1),
    closed = cc.c4f(0.25, 0.55, 0.95, 1), failed = cc.c4f(0.9, 0.25, 0.2, 1), ["no server"] = cc.c4f(0.9, 0.25, 0.2, 1),
}
local function showNetwork(state)
    if light then light:removeFromParent() end
    light = cc.DrawNode:create()
    light:drawDot(cc.p(40, size.height - 40), 18, lightColours[state] or lightColours.idle)
    scene:addChild(light)
end
showNetwork("idle")

-- Runs as small squares and the best scores as bars, bottom right.
local function showStorage(runs, best)
    local panel = cc.DrawNode:create()
    for i = 1, math.min(runs, 20) do
        local x = size.width - 30 - (i - 1) * 14
        panel:drawSolidRect(cc.p(x, 52), cc.p(x + 10, 62), cc.c4f(0.9, 0.9, 0.9, 1))
    end
    local top = best[1] and best[1].points or 1
    for i, row in ipairs(best) do
        local y = 80 + (i - 1) * 16
        panel:drawSolidRect(cc.p(size.width - 30 - 200 * row.points / top, y), cc.p(size.width - 30, y + 10),
            cc.c4f(0.95, 0.75, 0.2, 1))
    end
    scene:addChild(panel)
end

director:runWithScene(scene)

qr.start(scene, cc.p(size.width - 120, size.height - 120))
local runs = storage.countRun()
local swimming = 0
fish.start(scene, function() end)
network.start(showNetwork)
-- The score of this run: a different one each run, so the table grows.
showStorage(runs, storage.recordScore("run " .. runs, (runs * 7919) % 1000 + 100))

local finalStates = { closed = true, failed = true, ["no server"] = true }
local function everythingShown()
    return qr.saved and fish.loaded and swimming >= 1.5 and finalStates[network.state]
end

local scheduler = director:getScheduler()
if director:getOpenGLView():isHeadless() then
    local elapsed, saving, saved = 0, false, false
    local entry
    entry = scheduler:scheduleScriptFunc(function(dt)
        elapsed = elapsed + dt
        if fish.loaded then swimming = swimming + dt end
        if not saving and (everythingShown() or elapsed >= 12) then
            saving = true
            local target = cc.RenderTexture:create(size.width, size.height)
            target:retain() -- kept until its file is written, frames later
            target:begin()
            scene:visit()
            target:endToLua()
            local queued = target:saveToFile("demo_frame.png", true, function(_, fullPath)
                -- "" when the file could not be written (the log says why).
                if fullPath ~= "" then print("saved one frame to " .. fullPath) else print("could not save the frame") end
                target:release()
                saved = true
            end)
            if not queued then
                target:release()
                saved = true
            end
        end
        if saved or elapsed >= 20 then
            scheduler:unscheduleScriptEntry(entry)
            print("demo done (network: " .. network.state .. ")")
            director:endToLua()
        end
    end, 0, false)
else
    scheduler:scheduleScriptFunc(function(dt)
        if fish.loaded then swimming = swimming + dt end
    end, 0, false)
    print("demo running; close the window to end")
end
