-- QrNode, saveQrToFile and captureScreenWithArea as scripts reach them; zbarimg reads the pictures.
local t = require("testlib")
local check, eq = t.check, t.eq

-- Each saved symbol and the text it must read as, for teardown.sh to decode with zbarimg (a client
-- under Wine cannot start the host's programs).
local symbols = {}
local function expectSymbol(path, text)
    symbols[#symbols + 1] = path .. "\t" .. text .. "\n"
end

check(type(QrNode) == "table", "QrNode is a global class table")
check(type(QrNode.createQrNode) == "function" and type(QrNode.saveQrToFile) == "function", "QrNode's functions")
check(type(captureScreenWithArea) == "function", "captureScreenWithArea is a global function")

-- Nil for missing or unusable arguments.
eq(QrNode:createQrNode("only a text"), nil, "a text alone")
eq(QrNode:createQrNode("", 100), nil, "an empty text")
eq(QrNode:createQrNode("A", 0), nil, "size 0")
eq(QrNode:createQrNode("A", 100, -1), nil, "a negative module size")
eq(QrNode:createQrNode(string.rep("a", 100), 100, 5, 0, 1, false), nil, "version 1 too small, no autoExtent")
eq(QrNode:createQrNode(string.rep("a", 100), 100, 5, 0, 1, nil), nil, "nil counts as no autoExtent")
check(QrNode:createQrNode(string.rep("a", 100), 100, 5, 0, 1) ~= nil, "autoExtent by default")
eq(QrNode:createQrNode("A", 100, 5, 7), nil, "a level out of range")

local text = "SCRIPT QR 42"
local node = QrNode:createQrNode(text, 230)
check(node ~= nil, "a node")
eq(node:getContentSize().width, 230, "content width")
eq(node:getContentSize().height, 230, "content height")
eq(node:getScale(), 2, "scale of a version 1 symbol at 230")
eq(node:getChildrenCount(), 1, "one drawing child")

local writable = cc.FileUtils:getInstance():getWritablePath()

-- saveQrToFile: false for wrong arguments, true and later the full path.
eq(node:saveQrToFile("x.png"), false, "two values")
eq(node:saveQrToFile("x.png", "no function"), false, "a handler that is no function")
eq(QrNode.saveQrToFile({}, "x.png", function() end), false, "no node")
local saved, savedCut
eq(node:saveQrToFile("saved.png", function(path) saved = path end), true, "save started")
local cut = QrNode:createQrNode("AB\0CD", 230)
eq(cut:saveQrToFile("cut.png", function(path) savedCut = path end), true, "save of the cut text started")

-- UTF-8 texts, also those whose bytes pair up like Shift-JIS Kanji characters: each reads back as the
-- same characters. Version v at module size m is drawn at one pixel per unit: (4v + 19) x m.
local utf8Texts = {
    { "汉b", 3, 1, 1 },
    { "丁a", 3, 1, 1 },
    { "中文", 4, 0, 1 },
    { "abc汉字def", 4, 1, 1 },
    { "二维码扫描测试123", 4, 1, 2 },
    { "这是一个测试", 4, 2, 2 },
    { "订单号 20240517 已支付 128.00 元", 4, 1, 3 },
    { "Grüße aus Köln", 4, 1, 2 },
}
local utf8Saved = {}
for i, case in ipairs(utf8Texts) do
    local utf8Text, moduleSize, level, version = case[1], case[2], case[3], case[4]
    local qr = QrNode:createQrNode(utf8Text, (4 * version + 19) * moduleSize, moduleSize, level, version)
    check(qr ~= nil, "a node for " .. utf8Text)
    eq(qr:saveQrToFile("utf8_" .. i .. ".png", function(path) utf8Saved[i] = path end), true,
       "save of " .. utf8Text .. " started")
end

-- On screen, centred, then captured twice within one frame: the second request is dropped.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
node:setPosition(160, 120)
scene:addChild(node)
local area = { x = 45, y = 5, width = 230, height = 230 }
local shot, dropped
eq(captureScreenWithArea(area, "shot.png", function(ok, path) shot = { ok, path } end), false, "capture result")
eq(captureScreenWithArea(area, "dropped.png", function() dropped = true end), false, "dropped capture result")
eq(captureScreenWithArea(area, "none.png"), false, "two values")
eq(captureScreenWithArea(area, "none.png", 5), false, "a handler that is no function")

local absolute = os.getenv("TEST_WORK_DIR") .. "/absolute.png"
local absoluteShot
t.waitFor(function() return saved and savedCut and shot and #utf8Saved == #utf8Texts end, function()
    eq(saved, writable .. "saved.png", "saved under the writable path")
    expectSymbol(saved, text)
    expectSymbol(savedCut, "AB") -- the text ends at its NUL byte
    for i, case in ipairs(utf8Texts) do expectSymbol(utf8Saved[i], case[1]) end
    eq(shot[1], true, "capture succeeded")
    eq(shot[2], writable .. "shot.png", "capture path")
    expectSymbol(shot[2], text)
    captureScreenWithArea(area, absolute, function(ok, path) absoluteShot = { ok, path } end)
    t.waitFor(function() return absoluteShot end, function()
        eq(absoluteShot[1], true, "absolute capture succeeded")
        eq(absoluteShot[2], absolute, "an absolute name is used unchanged")
        expectSymbol(absolute, text)
        check(not dropped, "the dropped request's handler is never called")
        t.writeFile(os.getenv("TEST_WORK_DIR") .. "/symbols.txt", table.concat(symbols))
        t.done()
    end, 300, "the absolute capture")
end, 300, "saves and the capture")
t.giveUpAfter(900)
