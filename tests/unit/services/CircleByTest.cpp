/*
 * Tests CirCleBy, an action that moves its target round a circle by a fixed angle step on each
 * update. It also tests its Lua binding. The fixture sets the Director's animation interval to
 * 1/60 s, because the step is derived from it. TearDown restores the interval and clears the
 * autorelease pool, which holds every created action and node. The cases compare exact float
 * positions, count updates through the step counter, and run reverse, clone, duration zero and the
 * Lua create through the same update path.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../lua/LuaTestSupport.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "CirCleBy.h"
#include "base/Director.h"
#include "lua_circle_by.h"
#include "tolua++.h"

using cocos2d::Director;
using cocos2d::Node;
using cocos2d::Vec2;

namespace {

// Every case runs at the client's animation interval of 1/60 s.
class CircleByTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedInterval = Director::getInstance()->getAnimationInterval();
        Director::getInstance()->setAnimationInterval(1.0f / 60);
    }
    void TearDown() override {
        Director::getInstance()->setAnimationInterval(savedInterval);
        cocos2d::AutoreleasePool::getInstance()->clear();
    }
    float savedInterval = 0;
};

// The position after k updates, worked out apart from the client (Python with 32-bit rounding at
// every step the action takes in floats: frames, step, angle, sine and cosine, product, sum).
// Most of these differ when the same formula runs in double throughout.
struct PositionCase {
    float duration;
    Vec2 centre;
    float radius;
    int k;
    float x, y;
};
// After k updates, each row's position is centre + radius * (sin(k * step), cos(k * step)). For 2
// s at 1/60 s there are 120 updates per turn: k = 30 is a quarter turn to (110, 50), and k = 120
// is back at the top. Likewise, 1.5 s gives 90 updates per turn and 0.7 s gives 42.
const PositionCase kPositions[] = {
    {2.0f, {0.0f, 0.0f}, 1.0f, 1, 0.052335962653160095f, 0.9986295104026794f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 1, 100.52336120605469f, 59.98629379272461f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 2, 101.0452880859375f, 59.945220947265625f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 30, 110.0f, 50.0f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 60, 100.0f, 40.0f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 119, 99.47664642333984f, 59.986297607421875f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 120, 100.00000762939453f, 60.0f},
    {2.0f, {100.0f, 50.0f}, 10.0f, 121, 100.52336883544922f, 59.98629379272461f},
    {1.5f, {-20.5f, 300.25f}, 123.4567f, 1, -11.888094902038574f, 423.4059753417969f},
    {1.5f, {-20.5f, 300.25f}, 123.4567f, 7, 37.459415435791016f, 409.25579833984375f},
    {1.5f, {-20.5f, 300.25f}, 123.4567f, 45, -20.50004005432129f, 176.79330444335938f},
    {1.5f, {-20.5f, 300.25f}, 123.4567f, 91, -11.888005256652832f, 423.4059753417969f},
    {0.7f, {3.0f, -4.0f}, 250.0f, 1, 40.26057052612305f, 243.20770263671875f},
    {0.7f, {3.0f, -4.0f}, 250.0f, 13, 235.71844482421875f, -95.33526611328125f},
    {0.7f, {3.0f, -4.0f}, 250.0f, 42, 3.0000436305999756f, 246.0f},
};

TEST_F(CircleByTest, PositionsAfterChosenUpdatesMatchTheFormulaToTheLastBit) {
    for (const PositionCase& c : kPositions) {
        CirCleBy* action = CirCleBy::create(c.duration, c.centre, c.radius);
        Node* node = Node::create();
        action->startWithTarget(node);
        // The time given to update is ignored: the same value every time still moves a step each.
        for (int i = 0; i < c.k; ++i)
            action->update(0.5f);
        EXPECT_EQ(node->getPosition().x, c.x) << "duration " << c.duration << " k " << c.k;
        EXPECT_EQ(node->getPosition().y, c.y) << "duration " << c.duration << " k " << c.k;
        // The counter starts at 1 and each update adds one, so it stands at k + 1 after k updates.
        EXPECT_EQ(action->getStepCounter(), float(c.k + 1));
    }
    // 2 s at 1/60 s: the step is 2 pi / 120 worked out in floats.
    EXPECT_EQ(CirCleBy::create(2.0f, Vec2(), 1.0f)->getAngleStep(), 0x1.aceea2p-5f);
}

TEST_F(CircleByTest, AnActionWithoutTargetKeepsCountingAndNeverResetsOnStart) {
    CirCleBy* action = CirCleBy::create(2.0f, Vec2(100, 50), 10);
    // Updates without a target still advance the counter. startWithTarget then keeps the count,
    // giving 4 after three updates.
    action->update(0);
    action->update(0);
    Node* node = Node::create();
    action->startWithTarget(node);
    action->update(0);
    EXPECT_EQ(action->getStepCounter(), 4.0f);
    // The third update stands where a fresh action stands after three.
    CirCleBy* fresh = CirCleBy::create(2.0f, Vec2(100, 50), 10);
    Node* other = Node::create();
    fresh->startWithTarget(other);
    for (int i = 0; i < 3; ++i)
        fresh->update(0);
    EXPECT_EQ(node->getPosition(), other->getPosition());
}

TEST_F(CircleByTest, ReverseRetracesTheTurnAndEndsWhereItBegan) {
    const Vec2 centre(100, 50);
    const float radius = 10;
    CirCleBy* forth = CirCleBy::create(2.0f, centre, radius);
    // The reverse negates the step and keeps the duration. Its k-th update must land exactly on
    // the forward position turn - k, because -k steps equals turn - k steps on a full turn.
    CirCleBy* back = forth->reverse();
    Node* node = Node::create();
    node->setPosition(centre + Vec2(0, radius)); // the top of the circle, where a turn begins
    const Vec2 start = node->getPosition();

    const int turn = 120;
    std::vector<Vec2> forward;
    forward.push_back(start);
    forth->startWithTarget(node);
    for (int k = 1; k <= turn; ++k) {
        forth->update(0);
        forward.push_back(node->getPosition());
    }
    back->startWithTarget(node);
    for (int k = 1; k <= turn; ++k) {
        back->update(0);
        ASSERT_EQ(node->getPosition(), forward[turn - k]) << "reverse update " << k;
    }
    EXPECT_EQ(node->getPosition(), start);
    EXPECT_EQ(back->getAngleStep(), -forth->getAngleStep());
    EXPECT_EQ(back->getDuration(), forth->getDuration());
}

TEST_F(CircleByTest, CloneGoesOnAsTheOriginalWould) {
    CirCleBy* original = CirCleBy::create(1.5f, Vec2(-20.5f, 300.25f), 123.4567f);
    for (int i = 0; i < 5; ++i)
        original->update(0);
    // The clone carries the five updates already counted, so both actions go on with identical
    // positions. It starts with one reference and no target.
    CirCleBy* copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_EQ(copy->getTarget(), nullptr);
    Node* a = Node::create();
    Node* b = Node::create();
    original->startWithTarget(a);
    copy->startWithTarget(b);
    for (int i = 0; i < 4; ++i) {
        original->update(0);
        copy->update(0);
        EXPECT_EQ(a->getPosition(), b->getPosition());
    }
    EXPECT_EQ(copy->getDuration(), original->getDuration());
}

TEST_F(CircleByTest, DurationZeroMakesTheWholeTurnInItsOneFrameWithoutNaN) {
    auto* actions = Director::getInstance()->getActionManager();
    const Vec2 centre(10, 20);
    const float radius = 5;
    Node* node = Node::create();
    CirCleBy* action = CirCleBy::create(0, centre, radius);
    CirCleBy* back = action->reverse();
    // Zero duration must not give a division result that is infinite or NaN for the step.
    EXPECT_TRUE(std::isfinite(action->getAngleStep()));
    // The manager's single update finishes the action and removes it, as the count of running
    // actions checks.
    actions->addAction(action, node, false);
    actions->update(1.0f / 60);
    const Vec2 at = node->getPosition();
    ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    // One full turn: back at the top of the circle, to float precision of 2 pi.
    EXPECT_NEAR(at.x, centre.x, 1e-5);
    EXPECT_FLOAT_EQ(at.y, centre.y + radius);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 0);
    // Its reverse turns back in one update and stands exactly at the top.
    back->startWithTarget(node);
    back->update(0);
    EXPECT_EQ(node->getPosition(), Vec2(10, 25));
}

using CircleByLua = LuaEngineTest;

TEST_F(CircleByLua, CreateTakesExactlyFourArgumentsAndConvertsLikeTheEngine) {
    // This fixture is LuaEngineTest, not CircleByTest, so the interval is set here for the step to
    // match the C++ actions.
    Director::getInstance()->setAnimationInterval(1.0f / 60);
    lua_getfield(L, LUA_GLOBALSINDEX, "_G");
    registerCircleByClass(L);
    lua_pop(L, 1);
    // create must be called with a colon and three further arguments. A wrong count, or a dot
    // call, returns nil instead of raising an error.
    EXPECT_EQ(run("assert(getmetatable(CirCleBy:create(2, {x = 100, y = 50}, 10)) == CirCleBy)"), "");
    EXPECT_EQ(run("assert(CirCleBy:create(2, {x = 1, y = 2}) == nil)"), "");
    EXPECT_EQ(run("assert(CirCleBy:create(2, {x = 1, y = 2}, 3, 4) == nil)"), "");
    EXPECT_EQ(run("assert(CirCleBy.create(2, {x = 1, y = 2}, 3) == nil)"), "");
    EXPECT_EQ(run("assert(tolua.type(CirCleBy:create(2, {}, 3)) == 'cc.CircleBy')"), "");

    struct Case {
        const char* code;
        Vec2 centre;
        float radius;
        float duration;
    };
    // Conversion cases: a missing y reads as 0, a non-table or nil centre as (0, 0), and a
    // non-number duration or radius as 0.
    const Case cases[] = {
        {"action = CirCleBy:create(2, {x = 100, y = 50}, 10)", Vec2(100, 50), 10, 2},
        {"action = CirCleBy:create(2, {x = 100}, 10)", Vec2(100, 0), 10, 2},
        {"action = CirCleBy:create(2, 'centre', 10)", Vec2(0, 0), 10, 2},
        {"action = CirCleBy:create(2, nil, 10)", Vec2(0, 0), 10, 2},
        {"action = CirCleBy:create('two', {x = 1, y = 1}, {})", Vec2(1, 1), 0, 0},
    };
    // Each Lua-made action is compared with one built in C++ from the expected values by running
    // one update on each.
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.code), "") << c.code;
        lua_getglobal(L, "action");
        auto* action = static_cast<CirCleBy*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        ASSERT_NE(action, nullptr) << c.code;
        CirCleBy* expected = CirCleBy::create(c.duration, c.centre, c.radius);
        Node* got = Node::create();
        Node* want = Node::create();
        action->startWithTarget(got);
        expected->startWithTarget(want);
        action->update(0);
        expected->update(0);
        EXPECT_EQ(got->getPosition(), want->getPosition()) << c.code;
        EXPECT_TRUE(std::isfinite(got->getPosition().x)) << c.code;
    }
    // Scripts run it like any interval action.
    EXPECT_EQ(run("local node = cc.Node:create(); node:runAction(CirCleBy:create(2, {x = 0, y = 0}, 1)); "
                  "node:stopAllActions()"),
              "");
}

} // namespace
