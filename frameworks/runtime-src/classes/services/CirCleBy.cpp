#include "CirCleBy.h"

#include <cmath>

#include "2d/Node.h"
#include "base/Director.h"

namespace {
constexpr double kFullTurn = 6.283185307179586;
} // namespace

CirCleBy* CirCleBy::create(float duration, const cocos2d::Vec2& centre, float radius) {
    auto* action = new CirCleBy;
    action->initWithDuration(duration, centre, radius);
    action->autorelease();
    return action;
}

bool CirCleBy::initWithDuration(float duration, const cocos2d::Vec2& centre, float radius) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    m_centre = centre;
    m_radius = radius;
    // Frames in the duration in floats, the turn divided by them in double, kept as a float.
    const float frames = duration / cocos2d::Director::getInstance()->getAnimationInterval();
    m_angleStep = static_cast<float>(kFullTurn / frames);
    // A duration without frames (0) would give an infinite step and a position that is no number:
    // the whole turn is then made in the one update such an action gets.
    if (!std::isfinite(m_angleStep)) m_angleStep = static_cast<float>(kFullTurn);
    m_stepCounter = 1;
    return true;
}

CirCleBy* CirCleBy::clone() const {
    auto* action = new CirCleBy;
    action->ActionInterval::initWithDuration(_duration);
    action->m_centre = m_centre;
    action->m_radius = m_radius;
    action->m_angleStep = m_angleStep;
    action->m_stepCounter = m_stepCounter;
    action->autorelease();
    return action;
}

CirCleBy* CirCleBy::reverse() const {
    CirCleBy* action = clone();
    const float turnSteps = std::round(static_cast<float>(kFullTurn) / std::fabs(m_angleStep));
    action->m_angleStep = -m_angleStep;
    action->m_stepCounter = 2 - m_stepCounter - turnSteps;
    return action;
}

void CirCleBy::update(float /*time*/) {
    const float angle = m_angleStep * m_stepCounter;
    const float x = m_centre.x + m_radius * static_cast<float>(std::sin(static_cast<double>(angle)));
    const float y = m_centre.y + m_radius * static_cast<float>(std::cos(static_cast<double>(angle)));
    if (_target) _target->setPosition(cocos2d::Vec2(x, y));
    m_stepCounter += 1;
}
