-- The network kernel end to end: CCmd_Data, Integer64 and CClientSocket against the test game server,
-- which answers every packet with the same main, sub and body and closes on main 100, sub 2.
-- Any Lua error, also inside a callback, fails the test.
local testlib = require("testlib")
local failures = 0
local function check(ok, what)
    if not ok then
        failures = failures + 1
        print("FAIL: " .. what)
    end
end
local function count(...) return select("#", ...) end
local function finish()
    print(failures == 0 and "kernel_socket: pass" or ("kernel_socket: " .. failures .. " failures"))
    os.exit(failures == 0 and 0 or 1)
end

-- CCmd_Data through its Lua class.
local grow = CCmd_Data:create()
check(grow:getlen() == 0 and grow:getcurlen() == 0, "create without size")
check(CCmd_Data.create(100):getlen() == 0, "create with a dot gives an auto-grow buffer")
grow:pushbyte(1)
grow:resetread()
check(count(grow:readbyte()) == 0, "an auto-grow buffer yields no reads")
local fixed = CCmd_Data:create(6)
fixed:pushword(4660)
fixed:pushint(-1)
check(fixed:getByteData() == "\52\18\255\255\255\255", "word and int bytes")
check(fixed:resetread() == fixed, "resetread returns the buffer")
check(fixed:readword() == 4660 and fixed:readint() == -1, "readword, readint")
check(count(fixed:readbyte()) == 0, "read past the length")
fixed:resetread()
fixed:readword()
check(fixed:readdword() == 4294967295, "readdword")
local four = CCmd_Data:create(4)
four:pushint(1)
four:pushbyte(1)
check(four:getcurlen() == 4, "a full fixed buffer refuses")
check(CCmd_Data:create(3):getByteData() == "\0\0\0", "getByteData of a fixed buffer before writing")
local bools = CCmd_Data:create(2)
bools:pushbool(0)
bools:pushbool(false)
check(bools:getByteData() == "\1\0", "pushbool: 0 is true in Lua")
local strings = CCmd_Data:create(0)
strings:pushstring("", 3)
strings:pushstring("abc", 2)
check(strings:getcurlen() == 10 and strings:getByteData() == "\0\0\0\0\0\0a\0b\0", "pushstring cut and skipped")
check(count(strings:pushstring("x")) == 0 and strings:getcurlen() == 10, "pushstring needs two arguments")
strings:pushstring("abc", 0)
strings:pushstring("abc", 65536)
check(strings:getcurlen() == 10, "a field of 0 units (65536 cut to 16 bits too) holds nothing")
local bytes = CCmd_Data:create(0)
check(bytes:pushByteData("a\0b") == 3, "pushByteData keeps zero bytes")
check(bytes:pushByteData("xyz", 2) == 5, "pushByteData with a count")
local ok, err = pcall(bytes.pushByteData, bytes, 5)
check(not ok and err:find("invalid arguments in function 'lua_cmd_data_CCmd_Data_PushByteData'", 1, true), "pushByteData of a number: " .. tostring(err))
ok, err = pcall(bytes.pushByteData, bytes)
check(not ok and err:find("CCmd_Data:PushByteData has wrong number of arguments: 0, was expecting 2", 1, true), "pushByteData count: " .. tostring(err))
ok, err = pcall(bytes.getByteData, bytes, 1)
check(not ok and err:find("CCmd_Data:getByteData has wrong number of arguments: 1, was expecting 0", 1, true), "getByteData count: " .. tostring(err))
-- A buffer is no node: node methods refuse it as self and as argument; it keeps the Ref methods.
check(not pcall(cc.Node.setPosition, bytes, 1, 2) and not pcall(cc.Node.removeFromParent, bytes), "node methods refuse a buffer")
check(not pcall(cc.Node.addChild, cc.Node:create(), bytes), "a buffer is no child")
check(bytes:getReferenceCount() >= 1 and bytes:getByteData() == "a\0bxy", "the buffer is untouched and still a Ref")
check(count(CCmd_Data.getlen(nil)) == 0 and count(CCmd_Data.getlen(5)) == 0, "methods without an object")
check(count(CCmd_Data.getlen(Integer64.new(1))) == 0, "methods on another class's object")

-- Integer64.
local I = Integer64
check(I.new():getvalue() == 0 and I.new(5.9):getvalue() == 5 and I.new(-5.9):getvalue() == -5, "new")
check(count(I:new(5)) == 0, "new with a colon")
local max = I.new(2) ^ 62 * 2 - 1 -- 2^63 wraps to the smallest value, minus 1 to the largest
check(max:getstring() == "9223372036854775807", "largest value")
check((max + 1):getstring() == "-9223372036854775808", "largest + 1 wraps")
check(tostring(I.new(-42)) == "-42", "tostring")
local big = I.new(2) ^ 62
check(big:getstring() == "4611686018427387904", "2^62")
check((I.new(2) ^ 64):getstring() == "0", "2^64 wraps")
check((I.new(3) ^ 0):getvalue() == 1, "x^0")
ok, err = pcall(function() return I.new(2) ^ -1 end)
check(not ok and err:find("pow by nagtive number -1", 1, true), "negative power: " .. tostring(err))
ok, err = pcall(function() return I.new(1) / 0 end)
check(not ok and err:find("div by zero", 1, true), "div by zero")
ok, err = pcall(function() return I.new(1) % 0 end)
check(not ok and err:find("mod by zero", 1, true), "mod by zero")
check((I.new(-7) / 2):getvalue() == -3 and (I.new(-7) % 2):getvalue() == -1, "division truncates")
check(I.new(255):getstring(16) == string.rep("0", 14) .. "FF", "base 16")
check(I.new(-1):getstring(2) == string.rep("1", 64), "base 2")
check(I.new(8):getstring(8) == string.rep("0", 20) .. "10", "base 8")
check(I.new(-1):getstring(8) == "1" .. string.rep("7", 21), "base 8 of -1")
ok, err = pcall(I.getstring, I.new(1), 3)
check(not ok and err:find("Unsupport base 3", 1, true), "base 3")
local ten = I.new(10)
check(ten:more(9) and ten:moreex(10) and not ten:less(10) and ten:lessex(10), "comparisons with numbers")
ten:add(2.9)
check(ten:getvalue() == 12, "add truncates")
check(I.new(1) < I.new(2) and I.new(2) <= I.new(2) and I.new(3) == I.new(3), "operators")
check((-I.new(5)):getvalue() == -5 and (I.new(6) * 7):getvalue() == 42 and (I.new(6) - 7):getvalue() == -1, "more operators")

-- CClientSocket argument rules.
check(count(CClientSocket:createSocket(5)) == 0, "createSocket with a number")
check(CClientSocket.closeSocket(nil) == true, "closeSocket without an object")
local idle = CClientSocket:createSocket(function() end)
check(count(idle:sendData(CCmd_Data:create(0))) == 0, "sendData before connectSocket")
idle:relaseSocket()

-- The conversation with the game server.
local portFile = io.open(os.getenv("TEST_WORK_DIR") .. "/server.port")
local port = portFile and tonumber(portFile:read("*l"))
if portFile then portFile:close() end
check(port ~= nil, "server port")
if not port then finish() end

local score = I.new(2) ^ 40 + 7
local function fullPacket()
    local data = CCmd_Data:create(0)
    data:setcmdinfo(100, 1)
    data:pushbool(true)
    data:pushbyte(200)
    data:pushword(65000)
    data:pushshort(-2)
    data:pushint(-123456)
    data:pushdword(4000000000)
    data:pushfloat(1.5)
    check(data:pushdouble(-2.25) == -2.25, "pushdouble returns its value")
    data:pushscore(score)
    data:pushscore(-9)
    data:pushstring("h\195\169llo", 8)
    data:pushByteData("\0\1\2")
    return data
end

local step = "connect"
local received = {}
local failedEvents = 0
local socket
local function handler(data)
    received[#received + 1] = { main = data:getmain(), sub = data:getsub(), len = data:getlen(), cur = data:getcurlen(), data = data }
    local r = received[#received]
    if r.main == 100 and r.sub == 1 then
        check(r.len == 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 8 + 8 + 16 + 3 and r.cur == 0, "reply length " .. r.len)
        check(data:readbool() == true, "readbool")
        check(data:readbyte() == 200, "readbyte")
        check(data:readword() == 65000, "readword")
        check(data:readshort() == -2, "readshort")
        check(data:readint() == -123456, "readint")
        check(data:readdword() == 4000000000, "readdword")
        check(data:readfloat() == 1.5, "readfloat")
        check(data:readdouble() == -2.25, "readdouble")
        local target = I.new(0)
        check(data:readscore(target) == target and target == score, "readscore")
        check(data:readscore(target):getvalue() == -9, "readscore negative")
        check(data:readstring(8) == "h\195\169llo", "readstring")
        check(data:getByteData():sub(-3) == "\0\1\2", "byte data")
        check(count(data:readbyte()) == 1, "the raw bytes follow the string")
    elseif r.main == 100 and r.sub == 3 then
        check(r.len == 0 and count(data:readbyte()) == 0, "an empty body arrives as an empty auto-grow buffer")
    end
end

local director = cc.Director:getInstance()
local listener = cc.EventListenerCustom:create("kNotifiy_ReceiveConnectionFailed", function()
    failedEvents = failedEvents + 1
end)
director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)

socket = CClientSocket:createSocket(handler)
socket:setheartbeatkeep(true)
socket:setdelaytime(-1)
socket:setdelaytime(90000)
socket:setwaittime(-1)
check(socket:connectSocket("127.0.0.1", port, string.rep("k", 70)) == true, "connectSocket")
check(socket:connectSocket("127.0.0.1", port) == false, "a socket connects once")

local frames, waitFrames = 0, 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames > 60 * 60 then
        check(false, "timed out in step " .. step)
        finish()
    end
    if step == "connect" and #received >= 1 then
        check(received[1].main == 0 and received[1].sub == 1 and received[1].len == 0, "connected buffer (0, 1)")
        check(socket:sendData(fullPacket()) == true, "sendData")
        local empty = CCmd_Data:create(0)
        empty:setcmdinfo(100, 3)
        check(socket:sendData(empty) == true, "sendData of an empty body")
        step = "replies"
    elseif step == "replies" and #received >= 3 then
        check(received[2].main == 100 and received[2].sub == 1, "full reply")
        check(received[3].main == 100 and received[3].sub == 3, "empty reply")
        local bye = CCmd_Data:create(0)
        bye:setcmdinfo(100, 2)
        check(socket:sendData(bye) == true, "send the go-away command")
        step = "gone"
    elseif step == "gone" and failedEvents >= 1 then
        check(failedEvents == 1, "the failure event comes once")
        socket:relaseSocket()
        step = "release"
    elseif step == "release" then
        -- A few frames for the kernel to free the ended services.
        waitFrames = waitFrames + 1
        if waitFrames > 10 then
            director:getScheduler():unscheduleScriptEntry(entry)
            finish()
        end
    end
end, 0, false)
