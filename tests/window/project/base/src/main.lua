-- Stays open until the test drops the file "close" into the writable path, then ends the main loop.
local director = cc.Director:getInstance()
local files = cc.FileUtils:getInstance()
local closeFile = files:getWritablePath() .. "close"
local waited = 0
director:getScheduler():scheduleScriptFunc(function(dt)
    waited = waited + dt
    if files:isFileExist(closeFile) then
        print("window test: closing")
        director:endToLua()
    elseif waited > 60 then
        print("window test: never told to close")
        os.exit(3)
    end
end, 0, false)
