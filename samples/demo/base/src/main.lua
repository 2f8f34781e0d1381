-- Demo project: draws a few nodes, lists what the host offers, and, without a display, saves one
-- frame to a PNG under the writable path and ends after about three seconds.

local director = cc.Director:getInstance()
local fileUtils = cc.FileUtils:getInstance()

local function listHostOffer()
    local functions, tables = {}, {}
    for name, value in pairs(_G) do
        if type(value) == "function" then
            functions[#functions + 1] = name
        elseif type(value) == "table" and name ~= "_G" then
            tables[#tables + 1] = name
        end
    end
    table.sort(functions)
    table.sort(tables)
    print(string.format("host offers %d global functions: %s", #functions, table.concat(functions, ", ")))
    print(string.format("host offers %d global tables: %s", #tables, table.concat(tables, ", ")))
end

local function buildScene()
    local scene = cc.Scene:create()
    local size = director:getWinSize()

    local background = cc.DrawNode:create()
    background:drawSolidRect(cc.p(0, 0), cc.p(size.width, size.height), cc.c4f(0.08, 0.10, 0.18, 1))
    scene:addChild(background)

    local bars = cc.DrawNode:create()
    local colors = {
        cc.c4f(0.90, 0.30, 0.25, 1), cc.c4f(0.95, 0.75, 0.20, 1),
        cc.c4f(0.30, 0.75, 0.40, 1), cc.c4f(0.25, 0.55, 0.90, 1),
    }
    for i, color in ipairs(colors) do
        local x = size.width * (0.1 + 0.2 * (i - 1))
        bars:drawSolidRect(cc.p(x, size.height * 0.2), cc.p(x + size.width * 0.15, size.height * (0.3 + 0.1 * i)),
            color)
    end
    scene:addChild(bars)

    local sprite = cc.Sprite:create("res/checker.png")
    if sprite then
        sprite:setPosition(cc.p(size.width * 0.5, size.height * 0.8))
        sprite:setScale(3)
        scene:addChild(sprite)
    end
    return scene, size
end

local function isHeadless()
    return cc.Director:getInstance():getOpenGLView():isHeadless()
end

-- Renders the scene into a texture and saves it as a PNG under the writable path; done() runs once
-- the file is written.
local function saveFrame(scene, size, done)
    local target = cc.RenderTexture:create(size.width, size.height)
    target:retain()
    target:begin()
    scene:visit()
    target:endToLua()
    local queued = target:saveToFile("demo_frame.png", true, function(_, fullPath)
        print("saved one frame to " .. fullPath)
        target:release()
        done()
    end)
    if not queued then
        print("could not save the frame under " .. fileUtils:getWritablePath())
        target:release()
        done()
    end
end

listHostOffer()
local scene, size = buildScene()
director:runWithScene(scene)

if isHeadless() then
    -- Ends about three seconds after the start, once the frame is on disk.
    local scheduler = director:getScheduler()
    local elapsed, started, saved = 0, false, false
    local entry
    entry = scheduler:scheduleScriptFunc(function(dt)
        elapsed = elapsed + dt
        if not started then
            started = true
            saveFrame(scene, size, function() saved = true end)
        end
        if (saved and elapsed >= 3) or elapsed >= 10 then
            scheduler:unscheduleScriptEntry(entry)
            print("demo done")
            director:endToLua()
        end
    end, 0, false)
else
    print("demo running; close the window to end")
end
