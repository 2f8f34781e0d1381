-- Socket handlers against the test game server (it echoes every packet and closes a connection on
-- main 100, sub 2). A socket's handler is let go once its connection can call it no more, however
-- the socket ends; every event before that still reaches it. After 200 sockets of each idle kind
-- and 30 of each connected kind the engine holds as many handlers as before them: one handler kept
-- per socket would show as hundreds more.
local t = require("testlib")

local portFile = io.open(os.getenv("TEST_WORK_DIR") .. "/server.port")
local port = portFile and tonumber(portFile:read("*l"))
if portFile then portFile:close() end
t.check(port ~= nil, "server port")

local director = cc.Director:getInstance()
-- The kernel hands the script one message a frame; short frames keep the many sockets quick.
director:setAnimationInterval(1 / 1000)
t.giveUpAfter(200000, "socket handlers")

local failedEvents = 0
local listener = cc.EventListenerCustom:create("kNotifiy_ReceiveConnectionFailed", function()
    failedEvents = failedEvents + 1
end)
director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)

local kIdle, kConnected = 200, 30
local greeted, echoed = 0, 0

local function packet(main, sub)
    local data = CCmd_Data:create(0)
    data:setcmdinfo(main, sub)
    return data
end

local function idle()
    t.fail("a socket that never connected was called")
end

local function connect(handler)
    local socket = CClientSocket:createSocket(handler)
    t.eq(socket:connectSocket("127.0.0.1", port), true, "connectSocket")
    return socket
end

local requests = {
    -- Never connected: closed, or only given up (the wrapper goes at the frame's end).
    { count = kIdle, make = function() CClientSocket:createSocket(idle):relaseSocket() end },
    { count = kIdle, make = function() CClientSocket:createSocket(idle):closeSocket() end },
    -- Closed by the script once the server has greeted it.
    { count = kConnected, make = function()
        local socket
        socket = connect(function(data)
            t.check(data:getmain() == 0 and data:getsub() == 1, "only the greeting comes before the close")
            greeted = greeted + 1
            socket:relaseSocket()
        end)
    end },
    -- Given up by the script after asking the server to close: the connection lives on, and its echo
    -- still reaches the handler.
    { count = kConnected, make = function()
        local socket
        socket = connect(function(data)
            if data:getmain() == 0 and data:getsub() == 1 then
                t.eq(socket:sendData(packet(7, 7)), true, "send")
                t.eq(socket:sendData(packet(100, 2)), true, "send the go-away command")
                socket:closeSocket()
                socket = nil
            else
                t.check(data:getmain() == 7 and data:getsub() == 7, "the echo")
                echoed = echoed + 1
            end
        end)
    end },
}

-- Ten requests a frame, so that the server's short accept queue keeps up.
local pending = {}
for _, request in ipairs(requests) do
    for _ = 1, request.count do pending[#pending + 1] = request.make end
end
local before, issued = nil, 0
t.waitFor(function()
    -- Counted in the waiter's first frame, with the waiter itself among the handlers.
    before = before or t.handlerCount()
    for _ = 1, math.min(10, #pending - issued) do
        issued = issued + 1
        pending[issued]()
    end
    return greeted == kConnected and echoed == kConnected and failedEvents == kConnected
end, function()
    -- This waiter goes as the next one comes: the count stays comparable.
    t.waitFor(function() return t.handlerCount() == before end, t.done, 20000,
        "the handlers to be let go (" .. before .. " before)")
end, 60000, "the connected sockets' events")
