-- The voice-file packer end to end: a voice file packed by createSendBuffer goes through the test game
-- server (which answers every packet with the same main, sub and body) and back, and saveRecordFile
-- writes it into the save folder under the rotating names; the saved voice then plays through the
-- engine's AudioEngine and its end reaches the handler given to setFinishCallBack.
local t = require("testlib")
local function count(...) return select("#", ...) end
local readFile, writeFile = t.readFile, t.writeFile
local function le32(n)
    return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, math.floor(n / 16777216) % 256)
end

local work = os.getenv("TEST_WORK_DIR")
local writable = t.clientPath(work) .. "/writable/"
t.giveUpAfter(60 * 60, "voice round trip")

t.check(type(AudioRecorder) == "table", "AudioRecorder is a global class table")
local recorder = AudioRecorder:getInstance()
t.check(type(recorder) == "userdata" and getmetatable(recorder) == AudioRecorder, "getInstance")

-- Before init the name stays empty: the path is the writable folder itself, so nothing is packed.
writeFile(writable .. "record.mp3", "not yet")
recorder:startRecord()
t.eq(count(recorder:createSendBuffer()), 0, "no buffer before init")

-- A record folder without its slash; an empty save folder keeps the writable path.
recorder:init(writable .. "rec", "")
-- The voice: 48 MPEG 1 layer III frames (128 kbit/s, 44100 Hz, 417 bytes each, 1152 samples), 20016
-- bytes; the cap keeps 35 whole frames and a part of the 36th.
local frames = {}
for i = 1, 48 do frames[i] = "\255\251\144\196" .. string.rep(string.char(i), 413) end
local voice = table.concat(frames)
local voiceSeconds = 35 * 1152 / 44100
writeFile(writable .. "rec/record.mp3", voice)
recorder:startRecord()
local packed = recorder:createSendBuffer()
t.eq(packed:getlen(), 15008, "a 20016-byte file is packed in 15008 bytes")
t.eq(packed:getcurlen(), 15008, "the position ends with the buffer")
local packedBytes = packed:getByteData()
t.check(packedBytes == le32(0) .. le32(15000) .. voice:sub(1, 15000), "0, 15000 and the first 15000 bytes")

local portFile = io.open(work .. "/server.port")
local port = portFile and tonumber(portFile:read("*l"))
if portFile then portFile:close() end
t.check(port ~= nil, "server port")

local speaker = 77
local saved
local echoed = false
local socket
socket = CClientSocket:createSocket(function(data)
    local main, sub = data:getmain(), data:getsub()
    if main == 0 and sub == 1 then
        -- The send buffer as the sending script gives it to its socket (buffers live for one frame:
        -- a new one for this frame).
        local packed = recorder:createSendBuffer()
        packed:setcmdinfo(200, 6)
        t.eq(socket:sendData(packed), true, "send the packed voice")
        -- The record as the platform relays it: the speaker's id before the sender's buffer.
        local relay = CCmd_Data:create(0)
        relay:setcmdinfo(200, 5)
        relay:pushdword(speaker)
        relay:pushByteData(packedBytes)
        t.eq(socket:sendData(relay), true, "send the relayed record")
    elseif main == 200 and sub == 6 then
        t.eq(data:getlen(), 15008, "the packed voice comes back whole")
        t.check(data:getByteData() == packedBytes, "the packed bytes come back equal")
        echoed = true
    elseif main == 200 and sub == 5 then
        local calls = 0
        recorder:saveRecordFile(data, function(a, b, path)
            calls = calls + 1
            t.eq(a, speaker, "a")
            t.eq(b, 0, "b")
            saved = path
        end)
        t.eq(calls, 1, "the handler is called at once")
        t.eq(data:getcurlen(), 15012, "the position after the record")
    end
end)
t.eq(socket:connectSocket("127.0.0.1", port), true, "connectSocket")

t.waitFor(function() return echoed and saved end, function()
    -- The first file of the process carries the number 1, in the writable path.
    t.eq(saved, writable .. "audio1.mp3", "the first saved file")
    t.check(readFile(saved) == voice:sub(1, 15000), "the saved voice equals the first 15000 bytes of the file")
    socket:relaseSocket()

    -- The saved voice plays for its whole frames' time; its end reaches the handler given to the
    -- recorder with the audio id and the path. A stopped sound reports no end.
    local engine = ccexp.AudioEngine
    local stopped = engine:play2d(saved)
    recorder:setFinishCallBack(stopped, function() t.fail("a stopped sound ended") end)
    engine:stop(stopped)
    local started = currentTime()
    local id = engine:play2d(saved)
    t.check(math.abs(engine:getDuration(id) - voiceSeconds) < 1e-4, "the duration of 35 frames")
    local ended
    recorder:setFinishCallBack(id, function(...)
        ended = { n = select("#", ...), ... }
        ended.ms = currentTime() - started
    end)
    t.waitFor(function() return ended end, function()
        t.eq(ended.n, 2, "the end comes with two values")
        t.eq(ended[1], id, "the audio id")
        t.eq(ended[2], saved, "the played file")
        -- The sound's time starts at play2d; currentTime's clock (the wall clock, in whole
        -- milliseconds) is not the frame clock, so the bound leaves it some room.
        t.check(ended.ms >= voiceSeconds * 1000 - 100, "the end comes after the frames' time: " .. ended.ms .. " ms")
        t.eq(engine:getState(id), -1, "an ended sound is gone")

        -- Thirty names in rotation: files 2 to 29, then 0, then 1 again, each replacing the older one.
        local names = {}
        for i = 2, 31 do
            local cmd = CCmd_Data:create(12 + 4)
            cmd:pushdword(i) cmd:pushdword(0) cmd:pushdword(4) cmd:pushByteData(le32(i))
            cmd:resetread()
            recorder:saveRecordFile(cmd, function(a, b, path) names[#names + 1] = path end)
        end
        t.eq(#names, 30, "thirty more records")
        t.eq(names[28], writable .. "audio29.mp3", "the 29th file")
        t.eq(names[29], writable .. "audio0.mp3", "the 30th file is numbered 0")
        t.eq(names[30], writable .. "audio1.mp3", "the 31st file is numbered 1 again")
        t.eq(readFile(writable .. "audio1.mp3"), le32(31), "the 31st record replaced the first file")
        t.eq(readFile(writable .. "audio0.mp3"), le32(30), "the 30th record")

        -- A handler is let go after its one call, or at once when nothing will call it: 1,000 saves,
        -- 1,000 refused saves (which take none), 1,000 finish handlers for a sound that has ended and
        -- 1,000 sounds stopped after their finish handler was replaced leave the engine holding as
        -- many handlers as before.
        local voicePath = writable .. "rec/record.mp3"
        local before = t.handlerCount()
        for i = 1, 1000 do
            local cmd = CCmd_Data:create(12 + 4)
            cmd:pushdword(i) cmd:pushdword(0) cmd:pushdword(4) cmd:pushByteData(le32(i))
            cmd:resetread()
            local calls = 0
            recorder:saveRecordFile(cmd, function() calls = calls + 1 end)
            t.eq(calls, 1, "a save calls its handler")
            recorder:saveRecordFile(CCmd_Data:create(0), function() t.fail("a refused save called its handler") end)
            recorder:setFinishCallBack(id, function() t.fail("an ended sound ended again") end)
            local stopped = engine:play2d(voicePath)
            recorder:setFinishCallBack(stopped, function() t.fail("a replaced finish handler was called") end)
            recorder:setFinishCallBack(stopped, function() t.fail("a stopped sound ended") end)
            engine:stop(stopped)
        end
        t.eq(t.handlerCount(), before, "handlers held after the saves")

        -- 1,000 sounds, each with its finish handler, which replaced another: both let go, the
        -- replaced one at once and the other after the end.
        local ends = 0
        before = nil
        t.waitFor(function()
            if not before then
                -- Counted in the waiter's first frame, with the waiter itself among the handlers.
                before = t.handlerCount()
                for _ = 1, 1000 do
                    local sound = engine:play2d(voicePath)
                    recorder:setFinishCallBack(sound, function() t.fail("a replaced finish handler was called") end)
                    recorder:setFinishCallBack(sound, function() ends = ends + 1 end)
                end
            end
            return ends == 1000
        end, function()
            t.eq(t.handlerCount(), before, "handlers held after the sounds' ends")
            t.afterFrames(5, t.done)
        end, 60 * 10, "the sounds' ends")
    end, 60 * 10, "the end of playback")
end, 60 * 50, "the voice to come back")
