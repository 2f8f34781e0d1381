#pragma once

#include "base/Geometry.h"

namespace game {
namespace fishgame2d {

// One timed point of a JSON path: reached at `time`, a fraction of the path's duration.
struct JsonPoint {
    cocos2d::Vec2 position;
    float time = 0;
    float angle = 0; // degrees
};

} // namespace fishgame2d
} // namespace game
