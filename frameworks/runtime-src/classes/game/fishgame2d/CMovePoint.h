#pragma once

// One point of a path built by MathAide: position and heading in radians.
class CMovePoint {
public:
    CMovePoint();
    CMovePoint(float x, float y, float angle);
    virtual ~CMovePoint();
    CMovePoint(const CMovePoint&) = default;
    CMovePoint& operator=(const CMovePoint&) = default;

    float x;
    float y;
    float angle;
};
