-- With a window on a display the clipboard is the desktop's. The script copies a text at once, then
-- answers the test's requests: for each file "pasteN" in the writable path it writes what
-- getStringFromClipBoard gives to "pastedN.txt"; for the file "recopy" it copies again and writes the
-- result to "recopied"; the file "close" ends the run.
local director = cc.Director:getInstance()
local files = cc.FileUtils:getInstance()
local writable = files:getWritablePath()

local function write(name, text)
    local file = io.open(writable .. name, "wb")
    file:write(text)
    file:close()
end

write("copied", tostring(copyToClipboard("from client \228\184\173\230\150\135 ok")))
local request, waited, recopied = 1, 0, false
director:getScheduler():scheduleScriptFunc(function(dt)
    waited = waited + dt
    if files:isFileExist(writable .. "paste" .. request) then
        write("pasted" .. request .. ".txt", getStringFromClipBoard() or "<nothing>")
        request = request + 1
    elseif not recopied and files:isFileExist(writable .. "recopy") then
        write("recopied", tostring(copyToClipboard("again")))
        recopied = true
    elseif files:isFileExist(writable .. "close") then
        director:endToLua()
    elseif waited > 90 then
        print("clipboard test: never told to close")
        os.exit(3)
    end
end, 0, false)
