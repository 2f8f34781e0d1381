#pragma once

#include <cstddef>
#include <vector>

#include "2d/ActionInterval.h"

namespace cocos2d {

// Runs its actions one after the other on the same target.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    ~Sequence() override;

private:
    Sequence() = default;
    std::vector<FiniteTimeAction*> _actions;
    size_t _current = 0;
    bool _currentStarted = false;
};

} // namespace cocos2d
