#pragma once

namespace game {
namespace fishgame2d {

// One sampled point of a path: a design-space position and a heading in degrees. The same 12 bytes
// are the record of both binary path-file formats.
struct PathPoint {
    float x;
    float y;
    float angle;
};

static_assert(sizeof(PathPoint) == 12, "a path point is one 12-byte file record");

} // namespace fishgame2d
} // namespace game
