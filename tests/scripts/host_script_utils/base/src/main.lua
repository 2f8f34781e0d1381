-- LuaBridgeUtils and the resource-cipher methods of cc.FileUtils, with their exact error texts.
local t = require("testlib")
local check = t.check
local function raises(expected, f, ...)
    local ok, err = pcall(f, ...)
    check(not ok and err == expected, "expected error " .. string.format("%q", expected) .. ", got "
        .. string.format("%q", tostring(err)))
end

-- "abc" scrambled: Base64 "YWJj", each byte complemented with its halves exchanged, reversed.
check(LuaBridgeUtils:doDataDecrypt("\89\91\138\106") == "abc", "doDataDecrypt")
check(LuaBridgeUtils:clearFontCache() == LuaBridgeUtils, "clearFontCache returns the class")
raises("LuaBridgeUtils:doDataDecrypt has wrong number of arguments: 0, was expecting 1\n ",
       LuaBridgeUtils.doDataDecrypt, "\89\91\138\106")
raises("LuaBridgeUtils:clearFontCache has wrong number of arguments: 1, was expecting 0\n ",
       LuaBridgeUtils.clearFontCache, LuaBridgeUtils, 1)
raises("invalid arguments in function 'lua_luagridgeutil_LuaBridgeUtils_doDataDecrypt'",
       LuaBridgeUtils.doDataDecrypt, LuaBridgeUtils, {})

local fu = cc.FileUtils:getInstance()
check(type(fu:getRandomCode()) == "number", "getRandomCode")
check(fu:cleanupXXTEAKeyAndSign() == fu, "cleanupXXTEAKeyAndSign chains")
-- Lengths beyond the texts are kept within them.
check(fu:setXXTEAKeyAndSign("k", 100000, "\1\2sign", 100000) == fu, "setXXTEAKeyAndSign chains")
fu:cleanupXXTEAKeyAndSign()
raises("invalid arguments in function 'lua_cocos2dx_FileUtils_setXXTEAKeyAndSign'",
       fu.setXXTEAKeyAndSign, fu, {}, 1, "s", 1)
raises("cc.FileUtils:setXXTEAKeyAndSign has wrong number of arguments: 3, was expecting 4 \n",
       fu.setXXTEAKeyAndSign, fu, "k", 1, "s")
raises("cc.FileUtils:cleanupXXTEAKeyAndSign has wrong number of arguments: 1, was expecting 0 \n",
       fu.cleanupXXTEAKeyAndSign, fu, 1)
raises("cc.FileUtils:getRandomCode has wrong number of arguments: 2, was expecting 0 \n",
       fu.getRandomCode, fu, 1, 2)
raises("invalid arguments in function 'lua_cocos2dx_FileUtils_isEncryptoHead'", fu.isEncryptoHead, fu, "data", 4)
raises("cc.FileUtils:isEncryptoHead has wrong number of arguments: 1, was expecting 2 \n", fu.isEncryptoHead, fu, "data")
raises("invalid arguments in function 'lua_cocos2dx_FileUtils_decryptoData'", fu.decryptoData, fu, "data", 4, 0)
raises("cc.FileUtils:decryptoData has wrong number of arguments: 0, was expecting 3 \n", fu.decryptoData, fu)

t.done()
