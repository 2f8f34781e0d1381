#include "PathId.h"

#include <climits>
#include <cstdlib>

namespace game {
namespace fishgame2d {

void split(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens) {
    std::string::size_type pos = 0;
    for (;;) {
        const std::string::size_type cut = text.find_first_of(delimiters, pos);
        if (cut == std::string::npos) {
            tokens.push_back(text.substr(pos));
            return;
        }
        tokens.push_back(text.substr(pos, cut - pos));
        pos = text.find_first_not_of(delimiters, cut);
        if (pos == std::string::npos) return;
    }
}

int PathIdOfFileName(const std::string& fileName) {
    const char* delimiter = fileName.find('\\') != std::string::npos ? "\\" : "/";
    std::vector<std::string> pieces;
    split(fileName, delimiter, pieces);
    std::vector<std::string> parts;
    split(pieces.back(), ".", parts);
    // strtol reads like atoi but has a defined result out of range; the value is then held to 32 bits.
    const long value = std::strtol(parts.front().c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace fishgame2d
} // namespace game
