#pragma once

#include <sys/types.h>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

class Action;
class Node;

// Steps every running action once a frame. Actions (and their targets) are retained while they
// run; actions may be added or removed from inside another action's step.
class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
    };
    void removeEntry(Entry& entry);
    void sweep();

    std::vector<Entry> _entries;
    std::vector<Node*> _pausedTargets;
    int _updating = 0;
};

} // namespace cocos2d
