// A steady frame of running tweens allocates nothing: every tween kind loops in place, and tweens
// made and ended in play take slots made up front, in the order they are made.
#include "tween_fixture.hpp"

#include "bench/alloc_counter.hpp"

using namespace sd;
using namespace tweentest;

TEST_F(TweenTest, RunningTweensAllocateNothingPerFrame) {
    for (int i = 0; i < 3; ++i) {
        tween::moveY(obj, 5, 0.3f).relative().loops(-1, LoopType::Yoyo);
        tween::localMoveX(child, 2, 0.2f).loops(-1);
        tween::rotateZ(parent, 370, 0.5f, RotateMode::Beyond360).relative().loops(-1);
        tween::scale(obj, 2, 0.2f).loops(-1, LoopType::Yoyo).unscaled();
        tween::color(tint, {1, 0, 0, 1}, 0.4f).loops(-1, LoopType::Yoyo).ease(Ease::InOutElastic);
        tween::fill(fillable, 0, 2.01f).loops(-1).ease(Ease::Linear);
        tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 10, 0.3f).loops(-1).delay(0.1f);
    }
    seconds(1); // past every delay and the first loops
    ASSERT_EQ(tweens->activeCount(), 21u);
    long before = bench::allocations();
    for (int i = 0; i < 600; ++i) tweens->step(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_EQ(tweens->activeCount(), 21u);
}

TEST_F(TweenTest, TweensMadeAndEndedInPlayTakeTheReservedSlots) {
    long before = bench::allocations();
    int done = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i)
            tween::moveY(obj, 1, 0.1f).relative().onComplete([&done] { ++done; });
        for (int f = 0; f < 12; ++f) tweens->step(1.0f / 60, 1.0f / 60);
    }
    EXPECT_EQ(done, 120);
    EXPECT_EQ(bench::allocations() - before, 0);
}

TEST_F(TweenTest, OfTwoTweensOnOneValueTheLaterMadeWritesLast) {
    tween::moveY(obj, 5, 0.2f);
    tween::moveY(obj, 9, 0.2f);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(obj->transform().position().y, 9.0f);
}
