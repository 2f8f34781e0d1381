/*
 * Checks that a Director frame drains the autorelease pool. Counted objects count their
 * destruction in a shared int, and each mainLoop call stands for one frame's drain.
 */
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Ref.h"

using namespace cocos2d;

namespace {

class Counted : public Ref {
public:
    explicit Counted(int* destroyed) : _destroyed(destroyed) {}
    ~Counted() override { ++*_destroyed; }

private:
    int* _destroyed;
};

} // namespace

TEST(AutoreleaseTest, ObjectsLiveUntilTheEndOfTheFrame) {
    int destroyed = 0;
    auto* dropped = new Counted(&destroyed);
    dropped->autorelease();
    auto* kept = new Counted(&destroyed);
    kept->autorelease();
    // Autorelease followed by retain leaves a count of 2. The drain takes one back, leaving the 1
    // that is checked after the frame.
    kept->retain();

    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(dropped));
    EXPECT_EQ(destroyed, 0);
    Director::getInstance()->mainLoop();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(AutoreleasePool::getInstance()->contains(kept));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(AutoreleaseTest, ObjectAutoreleasedWhileDrainingWaitsForTheNextFrame) {
    int destroyed = 0;
    auto* inner = new Counted(&destroyed);
    // Destroying the outer object gives up the inner one through the pool.
    class Holder : public Ref {
    public:
        explicit Holder(Ref* held) : _held(held) {}
        // This runs during the drain, so the inner object joins the pool for the next frame, not
        // this one.
        ~Holder() override { _held->autorelease(); }
        Ref* _held;
    };
    (new Holder(inner))->autorelease();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(inner));
    Director::getInstance()->mainLoop();
    EXPECT_EQ(destroyed, 1);
}
