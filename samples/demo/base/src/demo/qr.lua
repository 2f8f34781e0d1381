-- A QR code drawn in the scene and saved as an image under the writable path.

local M = { saved = false }

function M.start(parent, position)
    local node = QrNode:createQrNode("https://example.invalid/client-demo", 180)
    if not node then
        print("qr: the text does not encode")
        M.saved = true
        return
    end
    node:setPosition(position)
    parent:addChild(node)
    local started = node:saveQrToFile("demo_qr.png", function(fullPath)
        -- "" when the file could not be written (the log says why).
        if fullPath ~= "" then print("qr: saved the code to " .. fullPath) else print("qr: could not save the code") end
        M.saved = true
    end)
    if not started then
        print("qr: could not start saving")
        M.saved = true
    end
end

return M
