/*
 * Implements the scene-graph node: a local transform built from position, rotation, scale and
 * anchor, and a retained list of children ordered by z-order and then arrival. Each node is also
 * tied to the Director's action manager, scheduler and event dispatcher. addChild and removeChild
 * pair a retain with a release. When the parent is running, they pass onEnter, onExit and cleanup
 * down the subtree. Actions and schedules registered on a node that is not running are added
 * paused, and onEnter resumes them. visit composes transforms child-first, sorts children only
 * when they were marked dirty, and draws negative z-orders before the node itself.
 */
#include "2d/Node.h"

#include <algorithm>
#include <cmath>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"

namespace cocos2d {

namespace {
// Shared by every node; each add or reorder takes the next value, so among children of equal
// z-order the later one sorts after.
unsigned int s_globalOrderOfArrival = 0;
// One fixed key per node, so scheduleUpdate replaces its earlier entry and unscheduleUpdate finds
// it.
const char* const kUpdateKey = "__node_update";

ActionManager* actionManager() {
    return Director::getInstance()->getActionManager();
}

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
} // namespace

Node::Node() = default;

// Children lose their parent link and the reference addChild took. The Director's systems then
// drop anything still registered for this node, since they may hold this pointer.
Node::~Node() {
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create() {
    auto* node = new Node;
    node->init();
    node->autorelease();
    return node;
}

void Node::setPosition(const Vec2& position) {
    _position = position;
}

void Node::setPosition(float x, float y) {
    _position = Vec2(x, y);
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) {
    _position.x = x;
}

void Node::setPositionY(float y) {
    _position.y = y;
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
}

void Node::setScale(float scale) {
    _scaleX = _scaleY = scale;
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
}

// Example with no rotation and scale 1: position (100,50), anchor (0.5,0.5) and size (20,10) give
// anchorInPoints (10,5) and a translation of (90,45).
AffineTransform Node::getNodeToParentTransform() const {
    // Rotation is clockwise in degrees; the anchor point (in points) lands on the position.
    constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f; // M_PI is POSIX, not C++
    const float radians = -_rotation * kRadiansPerDegree;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vec2 anchorInPoints(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
    float x = _position.x;
    float y = _position.y;
    // With the flag set, the same example translates by (100,50), so the node's bottom-left corner
    // sits on the position.
    if (_ignoreAnchorPointForPosition) {
        x += anchorInPoints.x;
        y += anchorInPoints.y;
    }
    // The anchor offset is rotated and scaled like the matrix below, so the translation cancels it
    // exactly.
    x += c * -anchorInPoints.x * _scaleX + -s * -anchorInPoints.y * _scaleY;
    y += s * -anchorInPoints.x * _scaleX + c * -anchorInPoints.y * _scaleY;
    AffineTransform t;
    t.a = c * _scaleX;
    t.b = s * _scaleX;
    t.c = -s * _scaleY;
    t.d = c * _scaleY;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Composed child-first, each ancestor's local transform applied after, in the same order visit
    // uses.
    for (const Node* p = _parent; p; p = p->_parent) {
        t = t.concat(p->getNodeToParentTransform());
    }
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // Inverts the full world transform; a zero scale on this node or any ancestor leaves nothing
    // to invert.
    return getNodeToWorldTransform().invert().apply(worldPoint);
}

void Node::addChild(Node* child) {
    // The child's own z-order and tag are reused when none are given; a null child falls through
    // to the guard below.
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A null child, one that already has a parent, and the node itself are all ignored. Nothing is
    // retained for them.
    if (!child || child->_parent || child == this) {
        return;
    }
    child->_tag = tag;
    // Balanced by the release in removeChild, removeAllChildrenWithCleanup or the destructor.
    child->retain();
    child->_parent = this;
    child->_localZOrder = localZOrder;
    // The sort is deferred: only the dirty flag is set, and visit sorts before drawing.
    child->_orderOfArrival = ++s_globalOrderOfArrival;
    _children.push_back(child);
    _reorderChildDirty = true;
    // A child joining a running parent enters at once; otherwise it enters with the parent later.
    if (_running) {
        child->onEnter();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // Checked before the name is written, so a rejected child keeps its name.
    if (!child || child->_parent || child == this) {
        return;
    }
    child->_name = name;
    addChild(child, localZOrder, child->_tag);
}

void Node::removeChild(Node* child, bool cleanup) {
    // A child of another parent is not found here and is left untouched.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) {
        return;
    }
    if (_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // Cleared before erasing so the child no longer reports this parent once it is out of the
    // list.
    child->_parent = nullptr;
    // Found again: onExit may have changed the list.
    it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        _children.erase(it);
    }
    // Last, because it may drop the child's final reference and the child is used above.
    child->release();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The member list is emptied first, so the loop walks a private copy; children added during an
    // onExit stay in _children.
    children.swap(_children);
    for (Node* child : children) {
        if (_running) {
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->_parent = nullptr;
        child->release();
    }
}

// Returns the first match in the list's current order; by default every untagged child has
// INVALID_TAG, so that tag finds one of them.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children) {
        if (child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

// A node without a parent only records the value; addChild assigns its arrival anyway.
void Node::setLocalZOrder(int z) {
    _localZOrder = z;
    if (_parent) {
        // A reordered child counts as the latest arrival among its equals.
        _orderOfArrival = ++s_globalOrderOfArrival;
        _parent->_reorderChildDirty = true;
    }
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    // Null when the root of the tree is not a Scene, including a detached node.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::sortChildren() {
    if (!_reorderChildDirty) {
        return;
    }
    // Sorted by z-order and then arrival; because arrival numbers are unique, the result does not
    // depend on the previous order.
    std::stable_sort(_children.begin(), _children.end(), [](const Node* l, const Node* r) {
        return l->_localZOrder < r->_localZOrder ||
               (l->_localZOrder == r->_localZOrder && l->_orderOfArrival < r->_orderOfArrival);
    });
    _reorderChildDirty = false;
}

void Node::onEnter() {
    _running = true;
    // Resumes what runAction and the schedule calls registered as paused while the node was not
    // running.
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    // A copy: a child's onEnter may add or remove siblings.
    const std::vector<Node*> children = _children;
    for (Node* child : children) {
        child->onEnter();
    }
}

void Node::onExit() {
    // Actions and schedules are paused, not removed, so a node that re-enters continues where it
    // stopped.
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    _running = false;
    const std::vector<Node*> children = _children;
    for (Node* child : children) {
        child->onExit();
    }
}

// Stops actions and schedules in the whole subtree but keeps every child attached.
void Node::cleanup() {
    stopAllActions();
    scheduler()->unscheduleAllForTarget(this);
    const std::vector<Node*> children = _children;
    for (Node* child : children) {
        child->cleanup();
    }
}

Action* Node::runAction(Action* action) {
    if (action) {
        // The last argument marks the action paused when the node is not running; a null action is
        // ignored and returned as is.
        actionManager()->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    return actionManager()->getActionByTag(tag, this);
}

ssize_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    // Repeats until unscheduled; the key replaces an earlier schedule with the same key on this
    // node.
    scheduler()->schedule(callback, this, interval, CC_REPEAT_FOREVER, 0.0f, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // Repeat count 0 with the delay: the callback runs once after delay seconds.
    scheduler()->schedule(callback, this, 0.0f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

void Node::scheduleUpdate() {
    // Captures this; the destructor's unscheduleAllForTarget removes it before the node goes away.
    scheduler()->schedule([this](float dt) { update(dt); }, this, 0.0f, CC_REPEAT_FOREVER, 0.0f, !_running,
                          kUpdateKey);
}

void Node::unscheduleUpdate() {
    scheduler()->unschedule(kUpdateKey, this);
}

void Node::update(float delta) {
    (void)delta;
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // An invisible node hides its whole subtree, children included.
    if (!_visible) {
        return;
    }
    // Local first, then the parent's, matching getNodeToWorldTransform.
    const AffineTransform transform = getNodeToParentTransform().concat(parentTransform);
    sortChildren();
    size_t i = 0;
    // Children below zero first, then this node, then the rest.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, transform);
    }
    draw(renderer, transform);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(renderer, transform);
    }
}

void Node::draw(Renderer* renderer, const AffineTransform& transform) {
    (void)renderer;
    (void)transform;
}

} // namespace cocos2d
