-- A connection to the game server that ./run.sh starts: one packet out, the same packet back (the test
-- server echoes), then a packet that makes the server close the connection, which the script learns
-- through the engine event "kNotifiy_ReceiveConnectionFailed".

local M = { state = "idle" }

local kMainDemo, kSubHello = 1, 1
local kMainClose, kSubClose = 100, 2 -- the test server closes a connection that sends this

-- The port the server wrote, or nil when no server runs.
local function serverPort()
    local file = io.open(cc.FileUtils:getInstance():getWritablePath() .. "game_server.port", "r")
    if not file then return nil end
    local port = tonumber(file:read("*l"))
    file:close()
    return port
end

-- onChange(state) runs whenever the state changes: "connected", "echoed", "closed", "failed",
-- "no server".
function M.start(onChange)
    local function set(state)
        M.state = state
        onChange(state)
    end
    local port = serverPort()
    if not port then
        print("network: no game server (start the demo with ./run.sh to get one)")
        set("no server")
        return
    end

    -- A 64-bit score, kept across frames: it must be retained (released at the end).
    M.score = Integer64.new(0)
    M.score:retain()

    local socket
    -- Every message of this connection arrives here, on the main thread, one per frame; the buffer
    -- is autoreleased, so it is read now.
    local function onMessage(data)
        local main, sub = data:getmain(), data:getsub()
        if main == 0 and sub == 1 then
            print("network: connected to 127.0.0.1:" .. port)
            set("connected")
            local packet = CCmd_Data:create(128)
            packet:setcmdinfo(kMainDemo, kSubHello)
            packet:pushdword(42)
            packet:pushstring("demo player", 32)
            packet:pushscore(Integer64.new(2) ^ 40) -- beyond what a Lua number holds exactly in 32 bits
            print("network: sent packet " .. kMainDemo .. "/" .. kSubHello .. " (" .. packet:getlen() .. " bytes)")
            socket:sendData(packet)
        elseif main == kMainDemo then
            local id, name = data:readdword(), data:readstring(32)
            local score = Integer64.new()
            data:readscore(score)
            M.score:add(score)
            print(string.format("network: packet back %d/%d: id %d, name %q, score %s", main, sub, id, name,
                M.score:getstring()))
            set("echoed")
            -- Now ask the server to close: the close comes as an engine event, not through this handler.
            local bye = CCmd_Data:create(0)
            bye:setcmdinfo(kMainClose, kSubClose)
            socket:sendData(bye)
        end
    end

    local dispatcher = cc.Director:getInstance():getEventDispatcher()
    local listener
    listener = cc.EventListenerCustom:create("kNotifiy_ReceiveConnectionFailed", function()
        print("network: the connection failed or the server closed it")
        dispatcher:removeEventListener(listener)
        if socket then
            socket:relaseSocket() -- gives up the script's reference; a second call would be harmless
            socket = nil
        end
        M.score:release()
        set(M.state == "echoed" and "closed" or "failed")
    end)
    dispatcher:addEventListenerWithFixedPriority(listener, 1)

    socket = CClientSocket:createSocket(onMessage)
    if not socket:connectSocket("127.0.0.1", port) then
        print("network: could not start the connection")
        set("failed")
    end
end

return M
