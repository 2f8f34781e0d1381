#pragma once

#include <string>

// Small utilities that scripts reach as the class table LuaBridgeUtils.
class LuaBridgeUtils {
  public:
    // Purges the engine's font caches.
    static void clearFontCache();
    // Unscrambles a text: reversed, each byte complemented with its halves exchanged, then Base64.
    // Empty when the result does not decode.
    static std::string doDataDecrypt(const std::string& text);
};
