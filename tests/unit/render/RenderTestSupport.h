#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "renderer/FrameBuffer.h"

// A fresh folder under the system's temporary folder for one test, removed afterwards.
class RenderTempFolder {
  public:
    RenderTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "unit_render_XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        _path = made ? std::string(made) + "/" : std::string();
    }
    ~RenderTempFolder() {
        if (!_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_path, ignored);
        }
    }
    // Ends with "/".
    const std::string& path() const { return _path; }

  private:
    std::string _path;
};

using Rgba = std::array<int, 4>;

// The pixel at column x of row `row` (row 0 at the top).
inline Rgba pixelAt(const cocos2d::FrameBuffer& buffer, int x, int row) {
    const uint8_t* p = buffer.getData() + (static_cast<size_t>(row) * buffer.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The pixel at (x, y) counted from the bottom-left, as points map to rows.
inline Rgba pixelFromBottom(const cocos2d::FrameBuffer& buffer, int x, int y) {
    return pixelAt(buffer, x, buffer.getHeight() - 1 - y);
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) {
            return false;
        }
    }
    return true;
}
