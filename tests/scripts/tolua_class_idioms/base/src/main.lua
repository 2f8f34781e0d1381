-- The class idioms of game scripts for a tolua++-bound engine, a row each: extending engine class
-- tables, and Lua classes on engine objects through their peers. Every row runs in its own pcall;
-- the same rows must hold on every system.
local t = require("testlib")

-- The scripts' usual class helper: the object comes from create(), gets a peer (its own, or a new
-- one), the class as the __index of the peer's metatable, then ctor(...).
local function class(name, super)
    local cls = { __cname = name }
    if type(super) == "function" then
        cls.__create = super
    else
        setmetatable(cls, { __index = super })
        cls.super = super
        cls.__create = super.__create
    end
    function cls.new(...)
        local obj = cls.__create(...)
        local peer = tolua.getpeer(obj)
        if not peer then
            peer = {}
            tolua.setpeer(obj, peer)
        end
        setmetatable(peer, { __index = cls })
        obj:ctor(...)
        return obj
    end
    return cls
end

-- A row raises where it fails, so the others still run and every failure is listed.
local function check(cond, what)
    if not cond then error(what, 2) end
end
local function eq(actual, expected, what)
    if actual ~= expected then
        error(string.format("%s: expected %s, got %s", what, tostring(expected), tostring(actual)), 2)
    end
end

local Hero = class("Hero", function() return cc.Node:create() end)
Hero.speed = 3
function Hero:ctor(name) self.name = name; self.hp = 10 end
function Hero:hit(n) self.hp = self.hp - n; return self.hp end
function Hero:setTag(tag) self.lastTag = tag; return cc.Node.setTag(self, tag * 2) end

local Boss = class("Boss", Hero)
function Boss:ctor(name) Hero.ctor(self, name); self.hp = 100 end
function Boss:roar() return self.name .. " roars" end

local rows = {
    -- Extending engine class tables.
    { "a function added to cc.Node reaches nodes and sprites", function()
        function cc.Node:addTo(parent) parent:addChild(self); return self end
        local parent = cc.Node:create()
        check(rawequal(cc.Node:create():addTo(parent):getParent(), parent), "node")
        cc.Sprite:create():addTo(parent)
        eq(parent:getChildrenCount(), 2, "children")
    end },
    { "a constant stored in cc.Node", function()
        cc.Node.DEFAULT_TAG = 7
        eq(rawget(cc.Node, "DEFAULT_TAG"), 7, "in the class table")
        eq(cc.Sprite.DEFAULT_TAG, 7, "through the derived class")
        eq(cc.Node:create().DEFAULT_TAG, 7, "through a node")
    end },
    { "a constant stored in CCmd_Data", function()
        CCmd_Data.MAX_LEN = 4096
        eq(CCmd_Data.MAX_LEN, 4096, "read back")
        eq(CCmd_Data:create(8).MAX_LEN, 4096, "through a buffer")
    end },
    { "a constant stored in Integer64", function()
        Integer64.Z = 1
        eq(Integer64.Z, 1, "read back")
        eq(Integer64.new(5):getvalue(), 5, "the class still works")
    end },
    { "a constant stored in cc.Sprite stays there", function()
        cc.Sprite.T = 1
        eq(cc.Sprite.T, 1, "read back")
        eq(cc.Node.T, nil, "not in the base")
    end },
    { "a constant stored in the root cc.Ref", function()
        cc.Ref.ROOT = 2
        eq(cc.Sprite.ROOT, 2, "three levels down")
    end },
    { "a class table reaches its bases' functions", function()
        check(cc.Sprite.addChild ~= nil and cc.Sprite.addChild == cc.Node.addChild, "cc.Sprite.addChild")
        check(cc.Node.retain ~= nil and cc.Node.retain == cc.Ref.retain, "cc.Node.retain")
    end },
    { "a bound method overridden, the original kept", function()
        local orig, calls = cc.Node.setVisible, 0
        function cc.Node:setVisible(on) calls = calls + 1; return orig(self, on) end
        local node, sprite = cc.Node:create(), cc.Sprite:create()
        node:setVisible(false)
        sprite:setVisible(false)
        cc.Node.setVisible = orig
        eq(calls, 2, "calls through the override")
        check(not node:isVisible() and not sprite:isVisible(), "the original ran")
    end },
    -- Lua classes on engine objects.
    { "the class helper builds an object and calls its ctor", function()
        local hero = Hero.new("ann")
        eq(tolua.type(hero), "cc.Node", "type")
        eq(hero.name, "ann", "a field from ctor")
        eq(hero:hit(3), 7, "a class method")
    end },
    { "a class's fields and the node's methods on one object", function()
        local hero = Hero.new("bob")
        hero:setName("bob")
        eq(hero:getName(), "bob", "bound method")
        eq(hero.speed, 3, "class field")
    end },
    { "fields live in each object's own peer", function()
        local a, b = Hero.new("a"), Hero.new("b")
        a.speed = 9
        eq(a.speed, 9, "own field")
        eq(b.speed, 3, "the class's field for the other")
        eq(rawget(tolua.getpeer(a), "speed"), 9, "stored in the peer")
        eq(rawget(Hero, "speed"), 3, "the class untouched")
    end },
    { "a class overrides a bound method and calls it", function()
        local hero = Hero.new("c")
        hero:setTag(3)
        eq(hero.lastTag, 3, "the override ran")
        eq(hero:getTag(), 6, "the bound method ran")
    end },
    { "a subclass chains its base class and the node", function()
        local boss = Boss.new("d")
        eq(boss.hp, 100, "own ctor")
        eq(boss:roar(), "d roars", "own method")
        eq(boss:hit(1), 99, "base class method")
        eq(boss.speed, 3, "base class field")
        boss:setTag(4)
        eq(boss:getTag(), 8, "base class override of a bound method")
        eq(boss:getChildrenCount(), 0, "the node's method")
    end },
    { "the object comes back from a binding with its class", function()
        local parent = Hero.new("p")
        local child = cc.Node:create()
        parent:addChild(child)
        local back = child:getParent()
        check(rawequal(back, parent), "one userdata per object")
        eq(back:hit(1), 9, "its class")
    end },
    { "a class on an object that already has a peer keeps its fields", function()
        local node = cc.Node:create()
        node.keep = "yes"
        local Wrapped = class("Wrapped", function() return node end)
        function Wrapped:ctor() self.made = true end
        local obj = Wrapped.new()
        check(obj.keep == "yes" and obj.made, "fields")
    end },
    { "a class on a buffer", function()
        local Packet = class("Packet", function() return CCmd_Data:create(16) end)
        function Packet:ctor() self:setcmdinfo(1, 2) end
        function Packet:cmd() return self:getmain() * 10 + self:getsub() end
        eq(Packet.new():cmd(), 12, "class and bound methods")
    end },
    { "a peer with defaults through its metatable", function()
        local defaults = { speed = 5 }
        local n = cc.Node:create()
        tolua.setpeer(n, setmetatable({}, { __index = defaults }))
        eq(n.speed, 5, "the default")
        n.speed = 6
        eq(n.speed, 6, "own value")
        eq(defaults.speed, 5, "defaults untouched")
    end },
    { "a store goes through the peer's __newindex", function()
        local log = {}
        local n = cc.Node:create()
        tolua.setpeer(n, setmetatable({}, { __newindex = function(p, k, v) log[#log + 1] = k; rawset(p, k, v) end }))
        n.x = 1
        n.x = 2
        eq(table.concat(log, ","), "x", "the first store only")
        eq(n.x, 2, "read back")
    end },
    { "a per-object field hides the class's method for that object alone", function()
        local a, b = Hero.new("a"), Hero.new("b")
        a.hit = function() return "own" end
        eq(a:hit(1), "own", "own")
        eq(b:hit(1), 9, "the class's")
    end },
}

local failures = {}
for _, row in ipairs(rows) do
    local ok, err = pcall(row[2])
    if not ok then failures[#failures + 1] = row[1] .. ": " .. tostring(err) end
end

-- A class method called from a scheduler callback, frames later, on a retained object.
local lateRow = "a class method from a scheduler callback"
local made, hero = pcall(Hero.new, "late")
if made then hero:retain() else failures[#failures + 1] = lateRow .. ": " .. tostring(hero) end
t.afterFrames(2, function()
    if made then
        local ok, err = pcall(function()
            eq(hero:hit(4), 6, "class method")
            hero:setTag(5)
            eq(hero:getTag(), 10, "override")
        end)
        if not ok then failures[#failures + 1] = lateRow .. ": " .. tostring(err) end
        hero:release()
    end
    if #failures > 0 then t.fail(#failures .. " of " .. (#rows + 1) .. " idioms fail:\n" .. table.concat(failures, "\n")) end
    print("all " .. (#rows + 1) .. " idioms hold")
    t.done()
end)
