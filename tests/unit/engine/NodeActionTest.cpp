/*
 * Checks node geometry, the order children are drawn in, and how actions advance. Probe nodes push
 * their name into a shared vector from draw, so the draw order of a visit can be compared as a
 * list of names. The action tests call update on the Director's ActionManager with chosen deltas
 * instead of running frames, and show that actions only move once the node's scene has been
 * entered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/CallFunc.h"
#include "2d/DelayTime.h"
#include "2d/MoveBy.h"
#include "2d/MoveTo.h"
#include "2d/Node.h"
#include "2d/RotateBy.h"
#include "2d/Scene.h"
#include "2d/Sequence.h"
#include "base/Director.h"

using namespace cocos2d;

namespace {

// A node that reports being drawn, in visit order.
class Probe : public Node {
public:
    // Autoreleased like the engine's create functions. The vector must outlive every draw, because
    // draw writes through the pointer without a check.
    static Probe* create(std::vector<std::string>* log, const std::string& name) {
        auto* probe = new Probe;
        probe->_log = log;
        probe->setName(name);
        probe->autorelease();
        return probe;
    }
    void draw(Renderer*, const AffineTransform&) override { _log->push_back(getName()); }

private:
    std::vector<std::string>* _log = nullptr;
};

} // namespace

// Content of 100x50 with the anchor at its centre puts node point (50, 25) on the position (200,
// 100). At scale 2, point (100, 50) sits 50 and 25 from the anchor; doubled, that is 100 and 50,
// so it lands at (300, 150).
TEST(NodeTest, TransformWithAnchorRotationAndScale) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(200, 100);
    // The anchor lands on the position.
    Vec2 p = node->convertToWorldSpace(Vec2(50, 25));
    EXPECT_NEAR(p.x, 200, 1e-3);
    EXPECT_NEAR(p.y, 100, 1e-3);
    node->setScale(2);
    p = node->convertToWorldSpace(Vec2(100, 50));
    EXPECT_NEAR(p.x, 300, 1e-3);
    EXPECT_NEAR(p.y, 150, 1e-3);
    // Positive rotation turns clockwise: the right edge goes down.
    node->setScale(1);
    // A 90 degree turn maps an offset (x, y) from the anchor to (y, -x). Point (100, 25) is 50
    // right of the anchor, so it lands 50 below it, at (200, 50).
    node->setRotation(90);
    p = node->convertToWorldSpace(Vec2(100, 25));
    EXPECT_NEAR(p.x, 200, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    Vec2 back = node->convertToNodeSpace(p);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 25, 1e-3);

    Node* child = Node::create();
    child->setPosition(10, 0);
    node->addChild(child);
    p = child->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(p.x, 200 - 25, 1e-3); // child origin is node point (10,0): 40 left of the anchor, 25 below
    EXPECT_NEAR(p.y, 100 + 40, 1e-3);
}

// Negative z draws before the parent's own draw and the rest draw after it, with ties in the order
// added: b (-1), root, d (0), then a and c (both 1).
TEST(NodeTest, ChildrenDrawByZThenArrival) {
    std::vector<std::string> drawn;
    Node* root = Probe::create(&drawn, "root");
    root->addChild(Probe::create(&drawn, "a"), 1);
    root->addChild(Probe::create(&drawn, "b"), -1);
    root->addChild(Probe::create(&drawn, "c"), 1);
    root->addChild(Probe::create(&drawn, "d"), 0);
    root->visit(nullptr, AffineTransform::IDENTITY);
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "root", "d", "a", "c"}));
    drawn.clear();
    root->getChildByName("a")->setLocalZOrder(1); // same z again: now the latest arrival
    // An invisible child is skipped, so d drops out of the second list.
    root->getChildByName("d")->setVisible(false);
    root->visit(nullptr, AffineTransform::IDENTITY);
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "root", "c", "a"}));
}

TEST(ActionTest, ActionsRunWhileTheNodeIsInTheScene) {
    ActionManager* actions = Director::getInstance()->getActionManager();
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setPosition(0, 0);
    std::vector<std::string> steps;
    node->runAction(Sequence::create({MoveBy::create(1.0f, Vec2(10, 20)), DelayTime::create(0.5f),
                                      CallFunc::create([&] { steps.push_back("called"); }),
                                      MoveTo::create(0.5f, Vec2(0, 0))}));
    node->runAction(RotateBy::create(1.0f, 90));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);

    // Not in a running scene yet: the actions wait.
    actions->update(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    scene->addChild(node);
    scene->onEnter();
    actions->update(0.0f); // first tick starts at 0
    // This is halfway through both one-second actions: the move reaches (5, 10) of (10, 20) and
    // the rotation reaches 45 of 90.
    actions->update(0.5f);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
    EXPECT_NEAR(node->getRotation(), 45, 1e-3);
    actions->update(0.5f);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(node->getRotation(), 90, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1); // the rotation is done
    EXPECT_TRUE(steps.empty());
    // A tick of 0.6 covers the 0.5 delay, so the CallFunc runs in this tick.
    actions->update(0.6f);
    EXPECT_EQ(steps, std::vector<std::string>{"called"});
    actions->update(0.5f);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // There is still only one call after the final tick.
    EXPECT_EQ(steps.size(), 1u);
    scene->onExit();
    scene->cleanup();
}

TEST(ActionTest, StoppingActionsOfARemovedNode) {
    Scene* scene = Scene::create();
    scene->onEnter();
    Node* node = Node::create();
    scene->addChild(node);
    // runAction returns the action it started, so a tag set afterwards is found through the node.
    Action* move = node->runAction(MoveBy::create(1.0f, Vec2(1, 1)));
    move->setTag(5);
    EXPECT_EQ(node->getActionByTag(5), move);
    node->removeFromParent(); // cleans up: actions stop
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    scene->onExit();
}
