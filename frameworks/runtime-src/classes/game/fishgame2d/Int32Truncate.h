#pragma once

#include <climits>

namespace game {
namespace fishgame2d {

// Truncates toward zero to a signed 32-bit value; out of range saturates and NaN gives 0, where a plain
// cast would be undefined.
inline int TruncateToInt32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace fishgame2d
} // namespace game
