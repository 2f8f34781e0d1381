-- Fish swimming on the bundled path files (res/paths/N.bin, made by scripts/make_demo_paths.py),
-- loaded on a worker thread with progress reports, and placed every frame by the path engine.

local M = { loaded = false }

local kPathType = 2 -- point-list files: the path id goes in the argument called index

local colours = {
    cc.c4f(0.98, 0.55, 0.20, 1), cc.c4f(0.35, 0.85, 0.95, 1), cc.c4f(0.95, 0.85, 0.30, 1),
}

-- A fish drawn facing +x; the path engine turns it along its heading.
local function makeFish(colour)
    local fish = cc.DrawNode:create()
    fish:drawSolidPoly({ cc.p(-22, 0), cc.p(-36, 12), cc.p(-36, -12) }, 3, colour)
    fish:drawDot(cc.p(0, 0), 16, colour)
    fish:drawDot(cc.p(8, 5), 3, cc.c4f(0.1, 0.1, 0.1, 1))
    fish:setPosition(-100, -100)
    return fish
end

-- Adds the fish to parent and starts loading; onLoaded runs once every path is in.
function M.start(parent, onLoaded)
    local manager = game.NewPathManager:GetInstance()
    local size = cc.Director:getInstance():getWinSize()
    manager:SetScreen(size.width, size.height)

    local fishes = {}
    for i = 1, 3 do
        local fish = makeFish(colours[i])
        parent:addChild(fish) -- the scene holds the node: no retain needed
        fishes[i] = { node = fish, path = i, start = (i - 1) * 700 }
    end

    local files = { "res/paths/1.bin", "res/paths/2.bin", "res/paths/3.bin" }
    manager:ThreadLoadMutiPhasePathFiles(files, function(loaded, total, finished)
        if finished then
            -- The last report is (0, 0, true).
            for _, f in ipairs(fishes) do
                f.duration = manager:GetFishPathDuration(kPathType, 0, f.path)
                print(string.format("fish: path %d lasts %d ms", f.path, f.duration))
            end
            M.loaded = true
            onLoaded()
        else
            print(string.format("fish: loaded %d of %d path files", loaded, total))
        end
    end)

    local now = 0
    cc.Director:getInstance():getScheduler():scheduleScriptFunc(function(dt)
        if not M.loaded then return end
        now = now + dt * 1000
        for _, f in ipairs(fishes) do
            -- A fish past its path's end starts over.
            if now - f.start >= f.duration then f.start = now end
            manager:SetNodePos(kPathType, f.node, 0, f.path, now, f.start, f.duration, false, 0, 0, 0)
        end
    end, 0, false)
end

return M
