/*
 * Builds the binary path files the fish tests read, plus a node that logs calls. Each point is
 * written as three raw 32-bit floats (x, y, angle), 12 bytes, in little-endian byte order. A group
 * file repeats blocks made of a 32-bit byte length followed by that many bytes of points, so a
 * two-point list takes 4 + 24 bytes. Ramp yields points whose values reveal their index, and
 * RecordingNode lets tests see the order in which rotation and position are set.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "PathPoint.h"

namespace fishtest {

// Truncates any existing file, so after each call the file holds exactly these bytes.
inline void WriteBytes(const std::string& fileName, const std::vector<unsigned char>& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& fileName, const std::string& text) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
}

inline void AppendInt32(std::vector<unsigned char>& bytes, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Low byte first whatever the host's byte order: 24 becomes the bytes 18 00 00 00 in hex.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
}

inline void AppendFloat(std::vector<unsigned char>& bytes, float value) {
    std::uint32_t v;
    // Copies the float's bit pattern, so values such as -0.0 or 1e30 are stored as they are.
    std::memcpy(&v, &value, 4);
    AppendInt32(bytes, static_cast<std::int32_t>(v));
}

inline void AppendPoints(std::vector<unsigned char>& bytes, const std::vector<game::fishgame2d::PathPoint>& points) {
    for (const auto& p : points) {
        AppendFloat(bytes, p.x);
        AppendFloat(bytes, p.y);
        AppendFloat(bytes, p.angle);
    }
}

// n points (i, 2i, 3i) from a given first value, so that each point's index shows in its values.
inline std::vector<game::fishgame2d::PathPoint> Ramp(int n, float first = 0) {
    std::vector<game::fishgame2d::PathPoint> points;
    for (int i = 0; i < n; ++i) {
        const float v = first + static_cast<float>(i);
        points.push_back({v, 2 * v, 3 * v});
    }
    return points;
}

inline void WritePointFile(const std::string& fileName, const std::vector<game::fishgame2d::PathPoint>& points) {
    std::vector<unsigned char> bytes;
    AppendPoints(bytes, points);
    WriteBytes(fileName, bytes);
}

inline void WriteGroupFile(const std::string& fileName,
                           const std::vector<std::vector<game::fishgame2d::PathPoint>>& lists) {
    std::vector<unsigned char> bytes;
    for (const auto& list : lists) {
        // The length counts bytes, not points: 12 per point, so Ramp(2) gets 24.
        AppendInt32(bytes, static_cast<std::int32_t>(list.size() * 12));
        AppendPoints(bytes, list);
    }
    WriteBytes(fileName, bytes);
}

// A node that records the calls the path engine makes on it, in order.
class RecordingNode : public cocos2d::Node {
public:
    // Not autoreleased: the test holds the reference a new Node starts with and must call release
    // itself.
    static RecordingNode* make() { return new RecordingNode(); }

    void setRotation(float degrees) override {
        calls.push_back("rotation");
        cocos2d::Node::setRotation(degrees);
    }
    // Overriding one setPosition overload would hide the base class's others; the using
    // declaration below keeps them callable.
    void setPosition(float x, float y) override {
        calls.push_back("position");
        cocos2d::Node::setPosition(x, y);
    }
    using cocos2d::Node::setPosition;

    // Names in call order; only the two overridden setters add to it.
    std::vector<std::string> calls;
};

} // namespace fishtest
