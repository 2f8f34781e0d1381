/*
 * Keeps running actions as entries, each holding a retained action and its retained target.
 * Removal takes two stages: removeEntry marks an entry and stops its action, and sweep later drops
 * marked entries and releases both references. While update is stepping (_updating above zero),
 * removals only mark, so indices stay valid inside the loop; the outermost update sweeps at its
 * end. Pausing is per target, through a separate list that update checks before each step.
 */
#include "2d/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"

namespace cocos2d {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    // A live action is not added twice; one already marked removed may be added again before the
    // sweep.
    for (const Entry& entry : _entries) {
        if (entry.action == action && !entry.removed) {
            return;
        }
    }
    // Both references are released in sweep, never in removeEntry.
    action->retain();
    target->retain();
    _entries.push_back(Entry{action, target, false, false});
    if (paused) {
        pauseTarget(target);
    }
    action->startWithTarget(target);
}

void ActionManager::removeEntry(Entry& entry) {
    if (entry.removed) {
        return;
    }
    // Marking before stop() keeps a second call a no-op, so each entry's action is stopped once
    // even if stop() removes it again.
    entry.removed = true;
    entry.action->stop();
}

void ActionManager::sweep() {
    std::vector<Entry> gone;
    auto keep =
        std::stable_partition(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.removed; });
    // The removed entries are copied out and erased first; only then are they released.
    gone.assign(keep, _entries.end());
    _entries.erase(keep, _entries.end());
    // Releasing may destroy a node, which calls back into this manager: the list is consistent by now.
    for (Entry& entry : gone) {
        entry.action->release();
        entry.target->release();
    }
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < _entries.size(); ++i) {
        removeEntry(_entries[i]);
    }
    _pausedTargets.clear();
    // Inside update the sweep is left to the outermost update.
    if (!_updating) {
        sweep();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // By index: stopping an action may add or remove others.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].target == target) {
            removeEntry(_entries[i]);
        }
    }
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target),
                         _pausedTargets.end());
    if (!_updating) {
        sweep();
    }
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].action == action) {
            removeEntry(_entries[i]);
        }
    }
    if (!_updating) {
        sweep();
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& entry = _entries[i];
        // Only the first live entry matching both tag and target is removed.
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
            removeEntry(entry);
            break;
        }
    }
    if (!_updating) {
        sweep();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& entry : _entries) {
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
            return entry.action;
        }
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return std::count_if(_entries.begin(), _entries.end(),
                         [target](const Entry& entry) { return !entry.removed && entry.target == target; });
}

void ActionManager::pauseTarget(Node* target) {
    if (std::find(_pausedTargets.begin(), _pausedTargets.end(), target) == _pausedTargets.end()) {
        _pausedTargets.push_back(target);
    }
}

void ActionManager::resumeTarget(Node* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target),
                         _pausedTargets.end());
}

void ActionManager::update(float dt) {
    // A counter rather than a flag: an update nested in a step only decrements to the outer level,
    // so it does not sweep under the outer loop.
    ++_updating;
    // Actions added during this pass start stepping next frame.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].removed || std::find(_pausedTargets.begin(), _pausedTargets.end(),
                                             _entries[i].target) != _pausedTargets.end()) {
            continue;
        }
        Action* action = _entries[i].action;
        action->step(dt);
        // The step may have grown the list (so entries moved) or removed this entry.
        Entry& entry = _entries[i];
        if (!entry.removed && action->isDone()) {
            removeEntry(entry);
        }
    }
    --_updating;
    // Only the outermost update sweeps, after every index it used is done.
    if (_updating == 0) {
        sweep();
    }
}

} // namespace cocos2d
