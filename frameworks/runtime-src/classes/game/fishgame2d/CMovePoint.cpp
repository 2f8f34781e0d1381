/*
 * Constructors of the path point; the default one sits at the origin with heading 0.
 */
#include "CMovePoint.h"

CMovePoint::CMovePoint() : x(0), y(0), angle(0) {}

CMovePoint::CMovePoint(float x_, float y_, float angle_) : x(x_), y(y_), angle(angle_) {}

CMovePoint::~CMovePoint() = default;
