/*
 * Declares the scene-graph node that every drawable derives from. It holds a transform (position,
 * clockwise rotation in degrees, scale, anchor point as a fraction of content size) and owns its
 * children by reference count. It also registers actions and schedules with the Director's
 * systems. Subclasses override draw for their content, and visit to change how the subtree is
 * walked.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

namespace cocos2d {

class Action;
class Renderer;
class Scene;

// A scene-graph node: transform, children, actions and schedules.
class Node : public Ref {
public:
    static Node* create();
    // Every node starts with this tag, so it doubles as the default for untagged children.
    static const int INVALID_TAG = -1;

    // Called once by create; subclasses that return false are expected to fail their own create.
    virtual bool init() { return true; }

    // Transform.
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    // Returns a reference to the member, which changes with the next setter.
    virtual const Vec2& getPosition() const { return _position; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    virtual float getPositionX() const { return _position.x; }
    virtual float getPositionY() const { return _position.y; }
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return _rotation; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // Returns only the X scale, even when setScale(x, y) made the two differ.
    virtual float getScale() const { return _scaleX; }
    virtual float getScaleX() const { return _scaleX; }
    virtual float getScaleY() const { return _scaleY; }
    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return _contentSize; }
    // When true, the position places the node's bottom-left corner instead of its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore) { _ignoreAnchorPointForPosition = ignore; }

    // Local transform (node space to parent space) and the world transform.
    AffineTransform getNodeToParentTransform() const;
    // Walks every ancestor on each call; the result is not cached.
    AffineTransform getNodeToWorldTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;

    // Appearance.
    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity) { _opacity = opacity; }
    virtual uint8_t getOpacity() const { return _opacity; }
    virtual void setColor(const Color3B& color) { _color = color; }
    virtual const Color3B& getColor() const { return _color; }

    // Hierarchy. Children are drawn in order of local z-order, then order of arrival.
    virtual void addChild(Node* child);
    // Overloads without a tag or z-order reuse the child's current ones.
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // By default the removed child's actions and schedules are stopped too.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    virtual const std::vector<Node*>& getChildren() const { return _children; }
    // Counts direct children only.
    virtual ssize_t getChildrenCount() const { return static_cast<ssize_t>(_children.size()); }
    virtual Node* getParent() const { return _parent; }
    virtual void setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual int getTag() const { return _tag; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getName() const { return _name; }
    // Climbs to the root on each call.
    Scene* getScene() const;

    // Life in the running scene.
    virtual void onEnter();
    // Pauses rather than removes actions and schedules; cleanup removes them.
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // Actions and schedules (through the Director's action manager and scheduler).
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void scheduleUpdate();
    void unscheduleUpdate();
    // Does nothing by default; runs each frame only after scheduleUpdate.
    virtual void update(float delta);

    // Rendering: visit draws this node and its children with the parent's transform.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    // Draws only this node's content; visit calls it between negative and non-negative children.
    virtual void draw(Renderer* renderer, const AffineTransform& transform);

    // Stored as given and never freed by the node.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    ~Node() override;

protected:
    Node();
    // Does nothing unless an add or reorder has marked the children dirty.
    void sortChildren();

    Vec2 _position;
    // Degrees, positive clockwise.
    float _rotation = 0;
    float _scaleX = 1, _scaleY = 1;
    // A fraction of the content size: (0.5,0.5) is the centre, (0,0) the bottom-left corner.
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color;
    int _localZOrder = 0;
    // Breaks ties between equal z-orders; assigned from a counter shared by all nodes.
    unsigned int _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    // Not retained; the parent owns the child, not the other way round.
    Node* _parent = nullptr;
    // Each entry holds one reference, taken in addChild.
    std::vector<Node*> _children;
    // Set by addChild and setLocalZOrder; cleared once the children are sorted.
    bool _reorderChildDirty = false;
    // True between onEnter and onExit; it decides whether new actions and schedules start paused.
    bool _running = false;
    void* _userData = nullptr;
};

} // namespace cocos2d
