-- The image globals in the real client: pixel lookup, BMP sprites and frames, the emoji test and a
-- resize that completes frames later through the named global function.
local t = require("testlib")
local check, eq = t.check, t.eq
local work = os.getenv("TEST_WORK_DIR") .. "/"
local writable = t.clientPath(work) .. "writable/" -- as the client names it

for _, name in ipairs({"checkData", "loadImageByte", "cleanImageByte", "createSpriteWithBMPFile",
                       "createSpriteFrameWithBMPFile", "reSizeGivenFile", "containEmoji"}) do
    check(type(_G[name]) == "function", name .. " is a global function")
end

-- Pixel lookup: zeros before a load, rows counted from the bottom, bytes red first.
local function pixel(x, y) return table.concat({checkData(x, y)}, ",") end
eq(pixel(0, 0), "0,0,0,0", "before any load")
eq(loadImageByte(work .. "six.png"), true, "first load")
eq(pixel(0, 0), "4,40,80,251", "bottom left")
eq(pixel(2, 1), "3,30,60,252", "top right")
eq(loadImageByte(work .. "six.png"), false, "same path again")
cleanImageByte()
eq(pixel(0, 1), "0,0,0,0", "after cleanImageByte")

-- BMP sprites and frames.
local sprite = createSpriteWithBMPFile(work .. "face.bmp")
eq(tolua.type(sprite), "cc.Sprite", "sprite type")
local frame = createSpriteFrameWithBMPFile(work .. "face.bmp")
eq(tolua.type(frame), "cc.SpriteFrame", "frame type")
local fromFrame = cc.Sprite:createWithSpriteFrame(frame)
eq(fromFrame:getContentSize().width, 196, "frame width")
eq(fromFrame:getContentSize().height, 196, "frame height")
eq(createSpriteWithBMPFile(work .. "missing.bmp"), nil, "missing BMP")
eq(createSpriteFrameWithBMPFile(work .. "six.png"), nil, "a PNG is no BMP")

-- The emoji test.
eq(containEmoji("\240\159\152\128"), true, "U+1F600")
eq(containEmoji("plain"), false, "ASCII")
eq(containEmoji(), false, "no argument")

-- A resize: the picture lands at dst and the named function hears of it on a later frame.
local dst = work .. "small.png"
function onResized(saved, moved)
    eq(saved, writable .. "tmp.png", "saved path")
    eq(moved, dst, "dst")
    local file = io.open(dst, "rb")
    check(file, "dst written")
    eq(file:read(8), "\137PNG\r\n\26\n", "dst is a PNG")
    file:close()
    check(io.open(saved, "rb") == nil, "tmp.png moved away")
    t.done()
end
eq(select("#", reSizeGivenFile(work .. "six.png", dst, "onResized", 6)), 0, "no result")
t.giveUpAfter(600, "the resize")
