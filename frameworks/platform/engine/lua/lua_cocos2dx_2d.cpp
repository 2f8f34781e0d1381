/*
 * Exposes scene-graph classes and move actions to Lua as tolua class types, which
 * register_all_cocos2dx_2d registers with their methods and parent types. Each binding takes index
 * 1 as the receiver (self, or whatever the colon call passes to create) and counts the rest as
 * arguments. It converts them with the luaval_to_* helpers, reports bad counts or values through
 * the luaBinding* helpers, then calls the native method. Setters return self so calls chain, and
 * creators push the new object. Work that needs C++ objects with destructors runs inside
 * luaBindingRunNative, and any failure is raised with luaBindingRaise only after that lambda has
 * returned.
 */
#include "lua_cocos2dx_2d.h"

#include <algorithm>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/DrawNode.h"
#include "2d/MoveBy.h"
#include "2d/MoveTo.h"
#include "2d/Node.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "base/Director.h"

using namespace cocos2d;

namespace {

Node* nodeSelf(lua_State* L) {
    return luaBindingSelf<Node>(L, "cc.Node");
}

// A Node method without arguments and result; returns self.
int nodeAction(lua_State* L, const char* bindingName, const char* functionName, void (*call)(Node*)) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, functionName);
    // Index 1 is self, so argc counts only the script's arguments: node:removeFromParent() has one
    // stack value and argc 0.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, bindingName, argc, 0);
    call(cobj);
    // Drops any extra values so self alone is returned, letting calls chain as in
    // node:stopAllActions():removeFromParent().
    lua_settop(L, 1);
    return 1;
}

// A Node method taking one number; returns self.
int nodeNumberSetter(lua_State* L, const char* bindingName, const char* functionName,
                     void (*call)(Node*, double)) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, functionName);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, bindingName, argc, 1);
    double value = 0;
    // A value that does not convert fails before the call, so the node is left unchanged.
    if (!luaval_to_number(L, 2, &value, bindingName)) return luaBindingInvalidArgs(L, functionName);
    call(cobj, value);
    lua_settop(L, 1);
    return 1;
}

// A Node method without arguments giving one number.
int nodeNumberGetter(lua_State* L, const char* bindingName, const char* functionName,
                     double (*call)(const Node*)) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, functionName);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, bindingName, argc, 0);
    // Every getter result becomes a Lua number; int values such as tags and child counts come
    // through exactly.
    lua_pushnumber(L, call(cobj));
    return 1;
}

// A Node method taking a point given as a table or as two numbers; returns self.
int nodePointSetter(lua_State* L, const char* bindingName, const char* functionName,
                    void (*call)(Node*, const Vec2&)) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, functionName);
    const int argc = lua_gettop(L) - 1;
    Vec2 p;
    // One argument must be a point value; two must be the numbers x and y, so setPosition(10, 20)
    // sets the same point as a point value of 10 and 20.
    if (argc == 1) {
        if (!luaval_to_vec2(L, 2, &p, bindingName)) return luaBindingInvalidArgs(L, functionName);
    } else if (argc == 2) {
        double x = 0, y = 0;
        if (!luaval_to_number(L, 2, &x) || !luaval_to_number(L, 3, &y))
            return luaBindingInvalidArgs(L, functionName);
        p = Vec2(static_cast<float>(x), static_cast<float>(y));
    } else {
        // Any other count reports 1 as the expected count, although 2 is also accepted.
        return luaBindingArgCountError(L, bindingName, argc, 1);
    }
    // The native call comes only after the point converted, so a bad argument leaves the node
    // untouched.
    call(cobj, p);
    lua_settop(L, 1);
    return 1;
}

// ---- cc.Node

int lua_cocos2dx_Node_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:create", argc, 0);
    object_to_luaval<Node>(L, "cc.Node", Node::create());
    return 1;
}

int lua_cocos2dx_Node_addChild(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_addChild";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    // One to three arguments choose the addChild overload below, so an omitted z-order or tag is
    // left to Node's own defaults rather than set to 0 here.
    if (argc < 1 || argc > 3) return luaBindingArgCountError(L, "cc.Node:addChild", argc, 1);
    Node* child = nullptr;
    int zOrder = 0;
    int tag = 0;
    // A nil or non-node child is rejected before anything changes.
    if (!luaval_to_object<Node>(L, 2, "cc.Node", &child) || !child) return luaBindingInvalidArgs(L, fname);
    if (argc >= 2 && !luaval_to_int32(L, 3, &zOrder)) return luaBindingInvalidArgs(L, fname);
    if (argc == 3 && !luaval_to_int32(L, 4, &tag)) return luaBindingInvalidArgs(L, fname);
    if (argc == 1) {
        cobj->addChild(child);
    } else if (argc == 2) {
        cobj->addChild(child, zOrder);
    } else {
        cobj->addChild(child, zOrder, tag);
    }
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Node_removeFromParent(lua_State* L) {
    // The lambdas capture nothing, so they convert to the plain function pointers the helpers
    // take.
    return nodeAction(L, "cc.Node:removeFromParent", "lua_cocos2dx_Node_removeFromParent",
                      [](Node* n) { n->removeFromParent(); });
}

int lua_cocos2dx_Node_removeAllChildren(lua_State* L) {
    return nodeAction(L, "cc.Node:removeAllChildren", "lua_cocos2dx_Node_removeAllChildren",
                      [](Node* n) { n->removeAllChildren(); });
}

int lua_cocos2dx_Node_stopAllActions(lua_State* L) {
    return nodeAction(L, "cc.Node:stopAllActions", "lua_cocos2dx_Node_stopAllActions",
                      [](Node* n) { n->stopAllActions(); });
}

int lua_cocos2dx_Node_setPosition(lua_State* L) {
    return nodePointSetter(L, "cc.Node:setPosition", "lua_cocos2dx_Node_setPosition",
                           [](Node* n, const Vec2& p) { n->setPosition(p); });
}

int lua_cocos2dx_Node_getPosition(lua_State* L) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Node_getPosition");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:getPosition", argc, 0);
    // Returns two numbers, x then y, not a point value; setPosition accepts both shapes.
    lua_pushnumber(L, cobj->getPositionX());
    lua_pushnumber(L, cobj->getPositionY());
    return 2;
}

int lua_cocos2dx_Node_getPositionX(lua_State* L) {
    return nodeNumberGetter(L, "cc.Node:getPositionX", "lua_cocos2dx_Node_getPositionX",
                            [](const Node* n) -> double { return n->getPositionX(); });
}

int lua_cocos2dx_Node_getPositionY(lua_State* L) {
    return nodeNumberGetter(L, "cc.Node:getPositionY", "lua_cocos2dx_Node_getPositionY",
                            [](const Node* n) -> double { return n->getPositionY(); });
}

int lua_cocos2dx_Node_setRotation(lua_State* L) {
    return nodeNumberSetter(L, "cc.Node:setRotation", "lua_cocos2dx_Node_setRotation",
                            [](Node* n, double v) { n->setRotation(static_cast<float>(v)); });
}

int lua_cocos2dx_Node_getRotation(lua_State* L) {
    return nodeNumberGetter(L, "cc.Node:getRotation", "lua_cocos2dx_Node_getRotation",
                            [](const Node* n) -> double { return n->getRotation(); });
}

int lua_cocos2dx_Node_setScale(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_setScale";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    double sx = 0, sy = 0;
    // One number scales both axes; two set x and y separately.
    if (argc == 1) {
        if (!luaval_to_number(L, 2, &sx)) return luaBindingInvalidArgs(L, fname);
        cobj->setScale(static_cast<float>(sx));
    } else if (argc == 2) {
        if (!luaval_to_number(L, 2, &sx) || !luaval_to_number(L, 3, &sy))
            return luaBindingInvalidArgs(L, fname);
        cobj->setScale(static_cast<float>(sx), static_cast<float>(sy));
    } else {
        return luaBindingArgCountError(L, "cc.Node:setScale", argc, 1);
    }
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Node_getScale(lua_State* L) {
    return nodeNumberGetter(L, "cc.Node:getScale", "lua_cocos2dx_Node_getScale",
                            [](const Node* n) -> double { return n->getScale(); });
}

int lua_cocos2dx_Node_setVisible(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_setVisible";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Node:setVisible", argc, 1);
    bool visible = false;
    // A value that fails conversion leaves visibility unchanged.
    if (!luaval_to_boolean(L, 2, &visible)) return luaBindingInvalidArgs(L, fname);
    cobj->setVisible(visible);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Node_isVisible(lua_State* L) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Node_isVisible");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:isVisible", argc, 0);
    lua_pushboolean(L, cobj->isVisible());
    return 1;
}

int lua_cocos2dx_Node_setAnchorPoint(lua_State* L) {
    return nodePointSetter(L, "cc.Node:setAnchorPoint", "lua_cocos2dx_Node_setAnchorPoint",
                           [](Node* n, const Vec2& p) { n->setAnchorPoint(p); });
}

int lua_cocos2dx_Node_setContentSize(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_setContentSize";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    Size size;
    // As with the point setters, this takes either one size value or width and height as two
    // numbers.
    if (argc == 1) {
        if (!luaval_to_size(L, 2, &size)) return luaBindingInvalidArgs(L, fname);
    } else if (argc == 2) {
        double w = 0, h = 0;
        if (!luaval_to_number(L, 2, &w) || !luaval_to_number(L, 3, &h))
            return luaBindingInvalidArgs(L, fname);
        size = Size(static_cast<float>(w), static_cast<float>(h));
    } else {
        return luaBindingArgCountError(L, "cc.Node:setContentSize", argc, 1);
    }
    cobj->setContentSize(size);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Node_getContentSize(lua_State* L) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Node_getContentSize");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:getContentSize", argc, 0);
    // Returned as one size value, unlike getPosition's two numbers.
    size_to_luaval(L, cobj->getContentSize());
    return 1;
}

int lua_cocos2dx_Node_setTag(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_setTag";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Node:setTag", argc, 1);
    int tag = 0;
    if (!luaval_to_int32(L, 2, &tag)) return luaBindingInvalidArgs(L, fname);
    cobj->setTag(tag);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Node_getTag(lua_State* L) {
    return nodeNumberGetter(L, "cc.Node:getTag", "lua_cocos2dx_Node_getTag",
                            [](const Node* n) -> double { return n->getTag(); });
}

int lua_cocos2dx_Node_setName(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_setName";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Node:setName", argc, 1);
    // The name string lives only inside the lambda, so no Lua error is raised while it exists;
    // luaBindingRaise runs after the lambda has returned.
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string name;
            // A value that does not convert makes the lambda return false before setName is
            // called.
            if (!luaval_to_std_string(L, 2, &name)) return false;
            cobj->setName(name);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, fname, fault);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Node_getName(lua_State* L) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Node_getName");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:getName", argc, 0);
    const std::string& name = cobj->getName();
    // Pushed with its length, so a name holding zero bytes comes back whole.
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int lua_cocos2dx_Node_getChildrenCount(lua_State* L) {
    return nodeNumberGetter(
        L, "cc.Node:getChildrenCount", "lua_cocos2dx_Node_getChildrenCount",
        [](const Node* n) -> double { return static_cast<double>(n->getChildrenCount()); });
}

int lua_cocos2dx_Node_getParent(lua_State* L) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Node_getParent");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:getParent", argc, 0);
    // A node without a parent passes null here.
    object_to_luaval<Node>(L, "cc.Node", cobj->getParent());
    return 1;
}

int lua_cocos2dx_Node_runAction(lua_State* L) {
    const char* fname = "lua_cocos2dx_Node_runAction";
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Node:runAction", argc, 1);
    Action* action = nullptr;
    // A nil or non-action value is rejected before runAction.
    if (!luaval_to_object<Action>(L, 2, "cc.Action", &action) || !action)
        return luaBindingInvalidArgs(L, fname);
    // Pushes the action that runAction returns.
    object_to_luaval<Action>(L, "cc.Action", cobj->runAction(action));
    return 1;
}

// visit(): draws the node and its children with the Director's renderer, placed as in its parent
// (so that what a RenderTexture's begin and endToLua enclose lands in the texture).
int lua_cocos2dx_Node_visit(lua_State* L) {
    auto* cobj = nodeSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Node_visit");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Node:visit", argc, 0);
    // The parent's node-to-world transform places the node in world space; a node without a parent
    // is drawn with the identity transform.
    Node* parent = cobj->getParent();
    cobj->visit(Director::getInstance()->getRenderer(),
                parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY);
    lua_settop(L, 1);
    return 1;
}

// ---- cc.Scene

int lua_cocos2dx_Scene_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Scene:create", argc, 0);
    object_to_luaval<Scene>(L, "cc.Scene", Scene::create());
    return 1;
}

// ---- cc.Sprite

int lua_cocos2dx_Sprite_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    // With no arguments an empty sprite is made; one argument must be a file name.
    if (argc == 0) {
        object_to_luaval<Sprite>(L, "cc.Sprite", Sprite::create());
        return 1;
    }
    if (argc != 1) return luaBindingArgCountError(L, "cc.Sprite:create", argc, 1);
    // Checked before the lambda, so the conversion inside needs no check of its own; lua_isstring
    // also accepts a number.
    if (!lua_isstring(L, 2)) return luaBindingInvalidArgs(L, "lua_cocos2dx_Sprite_create");
    Sprite* sprite = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string filename;
            luaval_to_std_string(L, 2, &filename);
            sprite = Sprite::create(filename);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "lua_cocos2dx_Sprite_create", fault);
    object_to_luaval<Sprite>(L, "cc.Sprite", sprite);
    return 1;
}

int lua_cocos2dx_Sprite_createWithSpriteFrame(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Sprite:createWithSpriteFrame", argc, 1);
    SpriteFrame* frame = nullptr;
    // A nil or non-frame value is rejected before a sprite is made.
    if (!luaval_to_object<SpriteFrame>(L, 2, "cc.SpriteFrame", &frame) || !frame)
        return luaBindingInvalidArgs(L, "lua_cocos2dx_Sprite_createWithSpriteFrame");
    object_to_luaval<Sprite>(L, "cc.Sprite", Sprite::createWithSpriteFrame(frame));
    return 1;
}

int lua_cocos2dx_Sprite_setFlippedX(lua_State* L) {
    const char* fname = "lua_cocos2dx_Sprite_setFlippedX";
    auto* cobj = luaBindingSelf<Sprite>(L, "cc.Sprite");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Sprite:setFlippedX", argc, 1);
    bool flipped = false;
    if (!luaval_to_boolean(L, 2, &flipped)) return luaBindingInvalidArgs(L, fname);
    cobj->setFlippedX(flipped);
    lua_settop(L, 1);
    return 1;
}

// ---- cc.DrawNode

int lua_cocos2dx_DrawNode_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc > 1) return luaBindingArgCountError(L, "cc.DrawNode:create", argc, 1);
    // The line width is 2.0 unless one number is given; more than one argument is an error.
    double lineWidth = 2.0;
    if (argc == 1 && !luaval_to_number(L, 2, &lineWidth))
        return luaBindingInvalidArgs(L, "lua_cocos2dx_DrawNode_create");
    object_to_luaval<DrawNode>(L, "cc.DrawNode", DrawNode::create(static_cast<float>(lineWidth)));
    return 1;
}

int lua_cocos2dx_DrawNode_drawSolidRect(lua_State* L) {
    const char* fname = "lua_cocos2dx_DrawNode_drawSolidRect";
    auto* cobj = luaBindingSelf<DrawNode>(L, "cc.DrawNode");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return luaBindingArgCountError(L, "cc.DrawNode:drawSolidRect", argc, 3);
    Vec2 origin, destination;
    Color4F color;
    // All three values must convert, or nothing is drawn.
    if (!luaval_to_vec2(L, 2, &origin) || !luaval_to_vec2(L, 3, &destination) ||
        !luaval_to_color4f(L, 4, &color))
        return luaBindingInvalidArgs(L, fname);
    cobj->drawSolidRect(origin, destination, color);
    lua_settop(L, 1);
    return 1;
}

// points: a table of point tables; count: how many of them to draw (never more than the table holds).
int lua_cocos2dx_DrawNode_drawSolidPoly(lua_State* L) {
    const char* fname = "lua_cocos2dx_DrawNode_drawSolidPoly";
    auto* cobj = luaBindingSelf<DrawNode>(L, "cc.DrawNode");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return luaBindingArgCountError(L, "cc.DrawNode:drawSolidPoly", argc, 3);
    unsigned int count = 0;
    Color4F color;
    // The point table is only type-checked here; its entries are read inside the lambda.
    if (!lua_istable(L, 2) || !luaval_to_uint32(L, 3, &count) || !luaval_to_color4f(L, 4, &color))
        return luaBindingInvalidArgs(L, fname);
    // Every entry is converted even when count is smaller, so one bad point anywhere fails the
    // whole call.
    const size_t available = lua_objlen(L, 2);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            // The point reads never raise, so the vector cannot be skipped by a Lua error.
            std::vector<Vec2> points(available);
            // Entries 1..n are read raw, without metamethods, and each read value is popped at
            // once so the stack stays level.
            for (size_t i = 0; i < points.size(); ++i) {
                lua_rawgeti(L, 2, static_cast<int>(i + 1));
                const bool ok = luaval_to_vec2(L, -1, &points[i]);
                lua_pop(L, 1);
                if (!ok) return false;
            }
            // count is clamped to the points read: 5 points with count 8 draws 5, with count 3
            // draws the first 3, and an empty table draws 0.
            cobj->drawSolidPoly(points.data(), std::min<unsigned int>(count, static_cast<unsigned int>(points.size())),
                                color);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, fname, fault);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_DrawNode_drawDot(lua_State* L) {
    const char* fname = "lua_cocos2dx_DrawNode_drawDot";
    auto* cobj = luaBindingSelf<DrawNode>(L, "cc.DrawNode");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return luaBindingArgCountError(L, "cc.DrawNode:drawDot", argc, 3);
    Vec2 position;
    double radius = 0;
    Color4F color;
    if (!luaval_to_vec2(L, 2, &position) || !luaval_to_number(L, 3, &radius) ||
        !luaval_to_color4f(L, 4, &color))
        return luaBindingInvalidArgs(L, fname);
    cobj->drawDot(position, static_cast<float>(radius), color);
    lua_settop(L, 1);
    return 1;
}

// ---- cc.RenderTexture

int lua_cocos2dx_RenderTexture_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return luaBindingArgCountError(L, "cc.RenderTexture:create", argc, 2);
    int width = 0, height = 0;
    // Width and height must both convert as 32-bit integers before a texture is created.
    if (!luaval_to_int32(L, 2, &width) || !luaval_to_int32(L, 3, &height))
        return luaBindingInvalidArgs(L, "lua_cocos2dx_RenderTexture_create");
    object_to_luaval<RenderTexture>(L, "cc.RenderTexture", RenderTexture::create(width, height));
    return 1;
}

int lua_cocos2dx_RenderTexture_begin(lua_State* L) {
    auto* cobj = luaBindingSelf<RenderTexture>(L, "cc.RenderTexture");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_RenderTexture_begin");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.RenderTexture:begin", argc, 0);
    // Starts capturing draws into the texture until endToLua is called.
    cobj->begin();
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_RenderTexture_end(lua_State* L) {
    auto* cobj = luaBindingSelf<RenderTexture>(L, "cc.RenderTexture");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_RenderTexture_end");
    const int argc = lua_gettop(L) - 1;
    // Exposed as endToLua because end is a reserved word in Lua, so rt:end() would not parse.
    if (argc != 0) return luaBindingArgCountError(L, "cc.RenderTexture:endToLua", argc, 0);
    cobj->end();
    lua_settop(L, 1);
    return 1;
}

// saveToFile(filename[, isRGBA[, handler]]): true when the save is queued; the handler, when given,
// is called once with the texture and the file's full path after the file is written ("" when it
// could not be written).
int lua_cocos2dx_RenderTexture_saveToFile(lua_State* L) {
    const char* fname = "lua_cocos2dx_RenderTexture_saveToFile";
    auto* cobj = luaBindingSelf<RenderTexture>(L, "cc.RenderTexture");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    // One to three arguments are accepted; any other count reports 1 as the expected count.
    if (argc < 1 || argc > 3) return luaBindingArgCountError(L, "cc.RenderTexture:saveToFile", argc, 1);
    tolua_Error err;
    // isRGBA defaults to true. When a handler is given it must be a function.
    bool isRGBA = true;
    if (!lua_isstring(L, 2) || (argc >= 2 && !luaval_to_boolean(L, 3, &isRGBA)) ||
        (argc == 3 && !toluafix_isfunction(L, 4, "LUA_FUNCTION", 0, &err)))
        return luaBindingInvalidArgs(L, fname);
    // The function is referenced only after every argument check has passed, so a rejected call
    // leaves no reference behind; 0 means no handler.
    const int handler = argc == 3 ? toluafix_ref_function(L, 4, 0) : 0;
    bool queued = false;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string filename;
            luaval_to_std_string(L, 2, &filename);
            RenderTexture::SaveCallback callback;
            // Without a handler the callback stays empty.
            if (handler != 0) {
                // Captures only the id; the Lua stack is looked up when the callback runs, not
                // when the save is requested.
                callback = [handler](RenderTexture* texture, const std::string& fullPath) {
                    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
                    stack->pushObject(texture, "cc.RenderTexture");
                    stack->pushString(fullPath.c_str(), static_cast<int>(fullPath.size()));
                    // Calls the script with the texture and the path, then empties the Lua stack.
                    stack->executeFunctionByHandler(handler, 2);
                    // Released after the one call, so the handler cannot run twice and its
                    // function can be collected.
                    stack->removeScriptHandler(handler);
                };
            }
            // If the lambda fails before this line, queued stays false.
            queued = cobj->saveToFile(filename, isRGBA, callback);
            return true;
        },
        fault);
    // When the save was not queued, the reference is released here, before any raise, so no path
    // keeps it.
    if (!queued && handler != 0) LuaEngine::getInstance()->removeScriptHandler(handler);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, fname, fault);
    lua_pushboolean(L, queued);
    return 1;
}

// ---- cc.MoveBy, cc.MoveTo: create(duration, point)

template <class T>
int moveCreate(lua_State* L, const char* bindingName, const char* functionName, const char* type) {
    const int argc = lua_gettop(L) - 1;
    // Exactly two arguments, a duration number and a point value, are passed to T::create.
    if (argc != 2) return luaBindingArgCountError(L, bindingName, argc, 2);
    double duration = 0;
    Vec2 point;
    if (!luaval_to_number(L, 2, &duration) || !luaval_to_vec2(L, 3, &point))
        return luaBindingInvalidArgs(L, functionName);
    // The template type picks both the create call and the type pushed.
    object_to_luaval<T>(L, type, T::create(static_cast<float>(duration), point));
    return 1;
}

int lua_cocos2dx_MoveBy_create(lua_State* L) {
    return moveCreate<MoveBy>(L, "cc.MoveBy:create", "lua_cocos2dx_MoveBy_create", "cc.MoveBy");
}

int lua_cocos2dx_MoveTo_create(lua_State* L) {
    return moveCreate<MoveTo>(L, "cc.MoveTo:create", "lua_cocos2dx_MoveTo_create", "cc.MoveTo");
}

} // namespace

int register_all_cocos2dx_2d(lua_State* L) {
    // Static so the method tables outlive this call; each table ends with a null entry.
    static const luaL_Reg node[] = {{"create", lua_cocos2dx_Node_create},
                                    {"addChild", lua_cocos2dx_Node_addChild},
                                    {"removeFromParent", lua_cocos2dx_Node_removeFromParent},
                                    {"removeAllChildren", lua_cocos2dx_Node_removeAllChildren},
                                    {"setPosition", lua_cocos2dx_Node_setPosition},
                                    {"getPosition", lua_cocos2dx_Node_getPosition},
                                    {"getPositionX", lua_cocos2dx_Node_getPositionX},
                                    {"getPositionY", lua_cocos2dx_Node_getPositionY},
                                    {"setRotation", lua_cocos2dx_Node_setRotation},
                                    {"getRotation", lua_cocos2dx_Node_getRotation},
                                    {"setScale", lua_cocos2dx_Node_setScale},
                                    {"getScale", lua_cocos2dx_Node_getScale},
                                    {"setVisible", lua_cocos2dx_Node_setVisible},
                                    {"isVisible", lua_cocos2dx_Node_isVisible},
                                    {"setAnchorPoint", lua_cocos2dx_Node_setAnchorPoint},
                                    {"setContentSize", lua_cocos2dx_Node_setContentSize},
                                    {"getContentSize", lua_cocos2dx_Node_getContentSize},
                                    {"setTag", lua_cocos2dx_Node_setTag},
                                    {"getTag", lua_cocos2dx_Node_getTag},
                                    {"setName", lua_cocos2dx_Node_setName},
                                    {"getName", lua_cocos2dx_Node_getName},
                                    {"getChildrenCount", lua_cocos2dx_Node_getChildrenCount},
                                    {"getParent", lua_cocos2dx_Node_getParent},
                                    {"runAction", lua_cocos2dx_Node_runAction},
                                    {"visit", lua_cocos2dx_Node_visit},
                                    {"stopAllActions", lua_cocos2dx_Node_stopAllActions},
                                    {nullptr, nullptr}};
    // Each class names its parent script type. Parents here are registered before their children,
    // e.g. cc.Node before cc.Scene, and the action chain runs from cc.Action down to cc.MoveTo.
    registerLuaClass<Node>(L, "Node", "cc.Node", "cc.Ref", node);

    static const luaL_Reg scene[] = {{"create", lua_cocos2dx_Scene_create}, {nullptr, nullptr}};
    registerLuaClass<Scene>(L, "Scene", "cc.Scene", "cc.Node", scene);

    static const luaL_Reg sprite[] = {{"create", lua_cocos2dx_Sprite_create},
                                      {"createWithSpriteFrame", lua_cocos2dx_Sprite_createWithSpriteFrame},
                                      {"setFlippedX", lua_cocos2dx_Sprite_setFlippedX},
                                      {nullptr, nullptr}};
    registerLuaClass<Sprite>(L, "Sprite", "cc.Sprite", "cc.Node", sprite);

    // One empty method table serves every class that has no bindings of its own.
    static const luaL_Reg none[] = {{nullptr, nullptr}};
    registerLuaClass<SpriteFrame>(L, "SpriteFrame", "cc.SpriteFrame", "cc.Ref", none);

    static const luaL_Reg drawNode[] = {{"create", lua_cocos2dx_DrawNode_create},
                                        {"drawSolidRect", lua_cocos2dx_DrawNode_drawSolidRect},
                                        {"drawSolidPoly", lua_cocos2dx_DrawNode_drawSolidPoly},
                                        {"drawDot", lua_cocos2dx_DrawNode_drawDot},
                                        {nullptr, nullptr}};
    registerLuaClass<DrawNode>(L, "DrawNode", "cc.DrawNode", "cc.Node", drawNode);

    static const luaL_Reg renderTexture[] = {{"create", lua_cocos2dx_RenderTexture_create},
                                             {"begin", lua_cocos2dx_RenderTexture_begin},
                                             {"endToLua", lua_cocos2dx_RenderTexture_end},
                                             {"saveToFile", lua_cocos2dx_RenderTexture_saveToFile},
                                             {nullptr, nullptr}};
    registerLuaClass<RenderTexture>(L, "RenderTexture", "cc.RenderTexture", "cc.Node", renderTexture);

    // cc.Action, cc.FiniteTimeAction and cc.ActionInterval get no methods; they link the move
    // actions up to cc.Ref as parent types.
    registerLuaClass<Action>(L, "Action", "cc.Action", "cc.Ref", none);
    registerLuaClass<FiniteTimeAction>(L, "FiniteTimeAction", "cc.FiniteTimeAction", "cc.Action", none);
    registerLuaClass<ActionInterval>(L, "ActionInterval", "cc.ActionInterval", "cc.FiniteTimeAction", none);
    static const luaL_Reg moveBy[] = {{"create", lua_cocos2dx_MoveBy_create}, {nullptr, nullptr}};
    registerLuaClass<MoveBy>(L, "MoveBy", "cc.MoveBy", "cc.ActionInterval", moveBy);
    static const luaL_Reg moveTo[] = {{"create", lua_cocos2dx_MoveTo_create}, {nullptr, nullptr}};
    // cc.MoveTo names cc.MoveBy as its parent script type and still registers its own create.
    registerLuaClass<MoveTo>(L, "MoveTo", "cc.MoveTo", "cc.MoveBy", moveTo);
    return 1;
}
