-- What scripts see after start-up: preloads, module tables, kit classes and the host globals.
local t = require("testlib")
local check = t.check

-- Preloaded modules load with no file on any search path.
package.path, package.cpath = "", ""
for _, name in ipairs({ "socket.core", "mime.core", "ltn12", "mime", "socket.ftp", "socket.headers",
                        "socket.http", "socket.mbox", "socket.smtp", "socket.tp", "socket.url", "socket", "cjson" }) do
    check(type(package.preload[name]) == "function", "preload " .. name)
end
local okJson, cjson = pcall(require, "cjson")
check(okJson and cjson.encode({ 1, 2 }) == "[1,2]", "require cjson: " .. tostring(cjson))
check(okJson and cjson.decode('{"a":5}').a == 5, "cjson.decode")
local okSocket, socket = pcall(require, "socket")
check(okSocket and type(socket.tcp) == "function" and type(socket.gettime) == "function",
      "require socket: " .. tostring(socket))
local okUrl, url = pcall(require, "socket.url")
check(okUrl and url.parse("http://127.0.0.1:8080/x").port == "8080", "require socket.url")
local okMime, mime = pcall(require, "mime")
check(okMime and (mime.b64("abc")) == "YWJj", "require mime")
-- A LuaSocket socket works on loopback.
if okSocket then
    local server = socket.bind("127.0.0.1", 0)
    local _, port = server:getsockname()
    local client = socket.connect("127.0.0.1", port)
    local peer = server:accept()
    client:send("ping\n")
    check(peer:receive("*l") == "ping", "socket loopback")
    client:close(); peer:close(); server:close()
end

-- Module tables of the registration.
check(type(sqlite3) == "table" and type(sqlite3.open) == "function", "sqlite3")
check(type(protobuf) == "table" and type(protobuf.c) == "table", "protobuf.c")
check(package.loaded["protobuf.c"] == protobuf.c, "protobuf.c loaded")
check(type(bugly) == "table" and type(bugly.CrashReport) == "table", "bugly.CrashReport")
check(type(bugly.CrashReport.initCrashReport) == "function", "CrashReport.initCrashReport")
for _, name in ipairs({ "initCrashReport", "setAppChannel", "reportBuglyException" }) do
    check(type(_G[name]) == "function", "global " .. name)
    check(pcall(_G[name], "text", "more") == true, "call " .. name)
end
check(pcall(bugly.CrashReport.initCrashReport, bugly.CrashReport, "app", true), "CrashReport:initCrashReport")
check(type(LuaBridgeUtils) == "table" and type(LuaBridgeUtils.doDataDecrypt) == "function", "LuaBridgeUtils")
check(debug.getregistry()["LuaBridgeUtils"] == LuaBridgeUtils, "LuaBridgeUtils metatable")

-- DragonBones classes; "CCArmatureDisplay" is the display's metatable and has the listener method.
for _, name in ipairs({ "BaseObject", "Slot", "AnimationState", "BaseFactory", "Animation", "CCFactory", "CCSlot",
                        "Armature", "WorldClock", "CCArmatureDisplay", "Bone" }) do
    check(type(_G[name]) == "table", "class " .. name)
end
local registry = debug.getregistry()
check(registry["CCArmatureDisplay"] == CCArmatureDisplay, "registry CCArmatureDisplay")
check(type(CCArmatureDisplay.setAnimationEventListener) == "function", "setAnimationEventListener")

local display = CCArmatureDisplay:create("dragon")
check(getmetatable(display) == CCArmatureDisplay, "getmetatable of a pushed display")
local calls = {}
display:setAnimationEventListener("complete", function(armature, event) calls[#calls + 1] = "a:" .. armature .. ":" .. event end)
display:setAnimationEventListener("complete", function(armature, event) calls[#calls + 1] = "b:" .. armature .. ":" .. event end)
display:setAnimationEventListener(42, function(armature, event) calls[#calls + 1] = "n:" .. armature .. ":" .. event end)
display:setAnimationEventListener("start", "no function")
display:dispatchDBEvent("complete")
display:dispatchDBEvent("42")
display:dispatchDBEvent("start")
check(table.concat(calls, ",") == "a:dragon:complete,b:dragon:complete,n:dragon:42", "armature events: " .. table.concat(calls, ","))
-- Only a display dispatches: another object as self is refused, not taken for one.
for _, other in ipairs({ cc.Node:create(), Integer64:new(), CCmd_Data:create(4), {}, 1 }) do
    local refused = pcall(display.dispatchDBEvent, other, "complete")
    check(not refused, "dispatchDBEvent with self " .. tostring(other))
end
check(#calls == 3, "no event from a refused self")
local ok, err = pcall(display.setAnimationEventListener, display, "x")
check(not ok and err == "CCArmatureDisplay:setAnimationEventListener has wrong number of arguments: 1, was expecting 2\n ",
      "listener count error: " .. tostring(err))

-- The host globals are plain functions in the global table.
for _, name in ipairs({ "readByDecrypt", "saveByEncrypt", "setbackgroundcallback", "removebackgroundcallback",
                        "onUpDateBaseApp", "createDirectory", "removeDirectory", "currentTime", "nativeMessageBox",
                        "isDebug" }) do
    check(type(rawget(_G, name)) == "function", "global " .. name)
end
check(isDebug() == false, "isDebug")
local now = currentTime()
check(type(now) == "number" and math.abs(now - os.time() * 1000) < 5000, "currentTime " .. tostring(now))
check(setbackgroundcallback(function() end) == true, "setbackgroundcallback")
check(select("#", setbackgroundcallback("no function")) == 0, "setbackgroundcallback without function")
check(select("#", removebackgroundcallback()) == 0, "removebackgroundcallback")
-- The background handler holds one handler id at a time: the one replaced or removed is let go.
local heldBefore = t.handlerCount()
for _ = 1, 1000 do setbackgroundcallback(function() end) end
t.eq(t.handlerCount(), heldBefore + 1, "handlers held with a background handler set 1,000 times")
removebackgroundcallback()
t.eq(t.handlerCount(), heldBefore, "handlers held after the background handler is removed")
check(select("#", nativeMessageBox("only one")) == 0, "nativeMessageBox with one text")
check(select("#", nativeMessageBox("message", "title")) == 0, "nativeMessageBox")

local dir = os.getenv("TEST_WORK_DIR") .. "/writable/made/a/b"
check(createDirectory(dir) == true, "createDirectory")
check(cc.FileUtils:getInstance():isDirectoryExist(dir), "createDirectory made the folders")
check(select("#", createDirectory({})) == 0, "createDirectory of a table")

-- A display's listeners let their handlers go with the display: 1,000 displays, each with a listener,
-- die at their frame's end; a display that is kept keeps its handler and still hears. Counted from
-- the second frame, when the displays made above are gone.
t.giveUpAfter(600, "armature listeners")
local kept, heard, before = nil, 0, nil
t.everyFrame(function(frame)
    if frame == 2 then
        before = t.handlerCount()
        kept = CCArmatureDisplay:create("kept")
        kept:retain()
        kept:setAnimationEventListener("complete", function() heard = heard + 1 end)
        for _ = 1, 1000 do
            CCArmatureDisplay:create("dragon"):setAnimationEventListener("complete", function() end)
        end
    elseif frame == 3 then
        t.eq(t.handlerCount(), before + 1, "handlers held after the displays' frame")
        kept:dispatchDBEvent("complete")
        t.eq(heard, 1, "the kept display still calls its handler")
        kept:release()
        t.eq(t.handlerCount(), before, "handlers held after the last display is gone")
        t.done()
    end
    return false
end)
