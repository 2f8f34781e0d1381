-- CurlAsset end to end against the test HTTP server: downloads report once to their named global,
-- uploads are checked by what the server received, and a busy asset refuses with a result.
local t = require("testlib")
local http = require("httptest")

t.giveUpAfter(60 * 60, "transfers")
local base = http.base()
local dir = os.getenv("TEST_WORK_DIR") .. "/writable"
local function count(...) return select("#", ...) end

t.eq(type(CurlAsset), "table", "the class table")
t.eq(CurlAsset.createDownloader("onDone", base .. "/bytes/10"), nil, "a factory called with a dot")
t.eq(CurlAsset:createDownloader("onDone"), nil, "one argument")
t.eq(count(CurlAsset.downloadFile(nil, dir, "x")), 0, "a method without an object")

local pending = {}
local function expect(name) pending[name] = true end
local function arrived(name) pending[name] = nil end

-- 1. A downloader started in the frame that made it outlives the frame, calls its global once, and is
--    destroyed after that call.
local done = {}
function onDone(...)
    done[#done + 1] = { ... }
    local downloader = _G.lastDownloader
    t.afterFrames(2, function()
        t.eq(#done, 1, "the global is called once")
        t.eq(count(downloader:addToForm("a", "b")), 0, "the asset is gone after its result")
        arrived("download")
    end)
end
expect("download")
lastDownloader = CurlAsset:createDownloader("onDone", base .. "/bytes/5000")
t.eq(count(lastDownloader:downloadFile(dir .. "/made", "a.bin")), 0, "downloadFile returns nothing")

-- 2. A dotted name is one key of the globals; an error inside the callback is logged, not raised.
expect("dotted")
_G["my.callback"] = function(code, message, fileName)
    t.eq(code, -1, "no length announced")
    t.eq(message, "download over", "message")
    t.eq(fileName, "c.bin", "file name")
    t.eq(http.read(dir .. "/c.bin"), http.body(3000), "chunked bytes")
    arrived("dotted")
    error("an error inside the download callback stays there")
end
CurlAsset:createDownloader("my.callback", base .. "/chunked/3000"):downloadFile(dir, "c.bin")

-- 3. One transfer at a time: while a download stalls, a second download, a form part and an upload are
--    refused with code -2; the running download then ends with the time-out it was given.
expect("busy")
local busyResults = {}
function onBusy(code, message, fileName)
    busyResults[#busyResults + 1] = { code, message, fileName }
    if #busyResults == 2 then
        t.eq(busyResults[1][1], -2, "the refused download's code comes first")
        t.eq(busyResults[1][3], "second.bin", "the refused download's file name")
        t.check(busyResults[1][2]:find("refused", 1, true), "the refusal says so: " .. busyResults[1][2])
        t.eq(busyResults[2][1], 28, "the stalled download's time-out")
        t.eq(http.read(dir .. "/first.bin"), http.body(1000), "what arrived before the stall")
        t.eq(http.read(dir .. "/second.bin"), nil, "the refused download opened nothing")
        _G.busyAsset:release()
        arrived("busy")
    end
end
busyAsset = CurlAsset:createDownloader("onBusy", base .. "/stall/1000")
busyAsset:retain()
busyAsset:downloadFile(dir, "first.bin", 10, 2)
busyAsset:downloadFile(dir, "second.bin")
t.eq(busyAsset:addToForm("late", "part"), -2, "a part added during a transfer is refused")
local refusedUpload
busyAsset:uploadFile(function(asset, code, message)
    t.eq(asset, busyAsset, "the upload handler gets the asset")
    refusedUpload = { code, message }
end)
t.eq(refusedUpload and refusedUpload[1], -2, "an upload during a download is refused at once")

-- 4. An upload with text and file parts; the server answers with what it parsed.
expect("upload")
local notes, blob = dir .. "/notes.txt", dir .. "/blob.dat"
http.write(notes, "hello upload\n")
local blobBytes = http.body(40000)
http.write(blob, blobBytes)
local uploader = CurlAsset:createUploader(base .. "/echo", notes)
t.eq(uploader:addToForm("a_text", "value one"), 0, "addToForm")
t.eq(uploader:addToForm("b_typed", "{}", "application/json"), 0, "addToForm with a type")
t.eq(uploader:addToFileForm("c_file", notes), 0, "addToFileForm")
t.eq(uploader:addToFileForm("d_blob", blob, "application/x-blob"), 0, "addToFileForm with a type")
t.eq(count(uploader:addToForm("e_odd")), 0, "a part with one argument is added empty and returns nothing")
local expected = http.echoLine("a_text", "", "", "value one") .. http.echoLine("b_typed", "", "application/json", "{}")
    .. http.echoLine("c_file", "notes.txt", "text/plain", "hello upload\n")
    .. http.echoLine("d_blob", "blob.dat", "application/x-blob", blobBytes)
uploader:uploadFile(function(asset, code, message)
    t.eq(asset, uploader, "the asset")
    t.eq(code, 0, "upload code")
    -- The part with no name sorts first on the server.
    t.eq(message, http.echoLine("", "", "", "") .. expected, "what the server received")
    arrived("upload")
end, 3)

-- 5. The early failures come before uploadFile returns; an empty answer is an empty message.
local early
local empty = CurlAsset:createUploader(base .. "/echo", notes)
empty:uploadFile(function(_, code, message) early = { code, message } end)
t.eq(early[1], -1, "empty form code")
t.eq(early[2], "curl or post is nullptr", "empty form message")
early = nil
local missing = CurlAsset:createUploader(base .. "/echo", dir .. "/nothing.txt")
missing:addToForm("a", "b")
missing:uploadFile(function(_, code, message) early = { code, message } end)
t.eq(early and early[2], "upload error: " .. dir .. "/nothing.txt not exist", "missing file")
expect("empty answer")
local quiet = CurlAsset:createUploader(base .. "/empty", notes)
quiet:addToForm("a", "b")
quiet:uploadFile(function(_, code, message)
    t.eq(code, 0, "empty answer code")
    t.eq(message, "", "empty answer message")
    arrived("empty answer")
end)

t.waitFor(function() return next(pending) == nil end, function()
    t.eq(#done, 1, "onDone once")
    t.eq(done[1][1], 0, "download code")
    t.eq(done[1][2], "download over", "download message")
    t.eq(done[1][3], "a.bin", "download file name")
    t.eq(http.read(dir .. "/made/a.bin"), http.body(5000), "downloaded bytes in the folder made for them")
    t.done()
end, 60 * 50, "every transfer's result")
