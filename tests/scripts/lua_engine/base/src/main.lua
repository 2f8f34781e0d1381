-- The engine's Lua layer inside the real frame loop: schedules, actions, events, files and objects
-- that die while the script still holds them.
local t = require("testlib")

t.giveUpAfter(900, "lua_engine")

local director = cc.Director:getInstance()
local scheduler = director:getScheduler()
local dispatcher = director:getEventDispatcher()

for _, name in ipairs({ "Director", "Scheduler", "Node", "Scene", "FileUtils", "EventDispatcher",
                        "EventListenerCustom", "ActionInterval", "MoveBy", "MoveTo" }) do
    t.check(type(cc[name]) == "table", "cc." .. name)
end

local size = director:getWinSize()
t.check(size.width > 0 and size.height > 0, "window size")

local scene = cc.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

-- An action moves a node over frames.
local mover = cc.Node:create()
scene:addChild(mover)
mover:setPosition(0, 0)
mover:runAction(cc.MoveTo:create(0.1, cc.p(50, 20)))

-- A node that nobody keeps dies at the end of this frame; its userdata then finds nothing.
local orphan = cc.Node:create()
orphan:setTag(5)
t.eq(orphan:getTag(), 5, "orphan tag")

-- Custom events reach script listeners at once.
local heard
local listener = cc.EventListenerCustom:create("lua_engine.ping", function(event) heard = event:getEventName() end)
dispatcher:addEventListenerWithFixedPriority(listener, 1)
dispatcher:dispatchCustomEvent("lua_engine.ping")
t.eq(heard, "lua_engine.ping", "custom event")
dispatcher:removeEventListener(listener)
heard = nil
dispatcher:dispatchCustomEvent("lua_engine.ping")
t.eq(heard, nil, "removed listener")

-- Files under the writable path.
local files = cc.FileUtils:getInstance()
local writable = files:getWritablePath()
t.eq(writable:sub(-1), "/", "writable path ends with /")
t.check(files:createDirectory(writable .. "lua_engine/a/b"), "createDirectory")
t.check(files:writeStringToFile("hello", writable .. "lua_engine/a/b/f.txt"), "writeStringToFile")
t.eq(files:getStringFromFile(writable .. "lua_engine/a/b/f.txt"), "hello", "getStringFromFile")

-- A draw node rendered into a texture that is saved as a PNG; the handler hears when it is written.
local canvas = cc.RenderTexture:create(16, 16)
scene:addChild(canvas)
local square = cc.DrawNode:create()
square:retain()
square:drawSolidRect(cc.p(0, 0), cc.p(8, 8), cc.c4f(1, 0, 0, 1))
canvas:begin()
square:visit()
canvas:endToLua()
local savedPath
t.check(canvas:saveToFile("lua_engine/square.png", true, function(texture, path)
    t.check(texture == canvas, "save handler gets the texture")
    savedPath = path
end), "saveToFile queued")

-- A script listener lets its handler go when it is destroyed: 1,000 listeners added and removed and
-- 1,000 never added are gone after their frame's end; one that the dispatcher keeps still hears.
-- Counted from the second frame, when the schedule that started this one is gone.
local function listenersLetGo()
    local kept, heard, before = nil, 0, nil
    t.everyFrame(function(frame)
        if frame == 2 then
            before = t.handlerCount()
            kept = cc.EventListenerCustom:create("lua_engine.kept", function() heard = heard + 1 end)
            dispatcher:addEventListenerWithFixedPriority(kept, 1)
            for _ = 1, 1000 do
                local removed = cc.EventListenerCustom:create("lua_engine.many", function() t.fail("a removed listener heard") end)
                dispatcher:addEventListenerWithFixedPriority(removed, 1)
                dispatcher:removeEventListener(removed)
                cc.EventListenerCustom:create("lua_engine.many", function() t.fail("a listener never added heard") end)
            end
        elseif frame == 3 then
            dispatcher:dispatchCustomEvent("lua_engine.many")
            dispatcher:dispatchCustomEvent("lua_engine.kept")
            t.eq(heard, 1, "the kept listener still calls its handler")
            t.eq(t.handlerCount(), before + 1, "handlers held after the listeners' frame")
            dispatcher:removeEventListener(kept)
            t.eq(t.handlerCount(), before, "handlers held after the last listener is removed")
            t.done()
        end
        return false
    end)
end

-- A schedule runs once a frame with the frame time.
local ticks, total = 0, 0
local firstFrame = director:getTotalFrames()
local entry
entry = scheduler:scheduleScriptFunc(function(dt)
    ticks = ticks + 1
    total = total + dt
    if ticks == 3 then scheduler:unscheduleScriptEntry(entry) end
end, 0, false)

t.waitFor(function()
    local x, y = mover:getPosition()
    return ticks == 3 and x == 50 and y == 20 and savedPath ~= nil
end, function()
    t.eq(savedPath, writable .. "lua_engine/square.png", "saved file path")
    t.check(files:isFileExist(savedPath), "saved file exists")
    t.eq(files:getStringFromFile(savedPath):sub(2, 4), "PNG", "saved file is a PNG")
    square:release()
    t.check(total > 0, "frame times add up: " .. total)
    t.check(director:getTotalFrames() > firstFrame, "frames counted")
    local ok, err = pcall(orphan.getTag, orphan)
    t.check(not ok, "dead node refuses calls")
    t.eq(err, "invalid 'cobj' in function 'lua_cocos2dx_Node_getTag': the object is gone (released, kept past its frame without retain, or kept past the callback that was given it)", "dead node error")
    -- The schedule stopped after its third call.
    t.afterFrames(3, function()
        t.eq(ticks, 3, "unscheduled entry")
        listenersLetGo()
    end)
end, 600, "three ticks and the finished move")
