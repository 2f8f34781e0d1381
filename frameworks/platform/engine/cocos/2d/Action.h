#pragma once

#include "base/Ref.h"

namespace cocos2d {

class Node;

// Something done to a node over frames; the ActionManager steps it once a frame until it is done.
class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action is removed or finished; forgets the target.
    virtual void stop();
    // dt: seconds since the last frame.
    virtual void step(float dt);
    // time: progress from 0 to 1.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

} // namespace cocos2d
