// What each tween does over time: kinds, easings, relative ends, rotation modes, delays, loops
// and the two clocks.
#include "tween_fixture.hpp"

#include <string>
#include <vector>

using namespace sd;
using namespace tweentest;

namespace {

using Values = std::vector<float>;
// Every kind is read as a list of floats, so one test can compare positions, colours and single
// values channel by channel.
Values xyz(Vec3 v) { return {v.x, v.y, v.z}; }
Values rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// One row of the table of tween kinds. The functions take the fixture because the table is built
// before any engine or scene exists. end lists every channel, also those that must not move: moveX
// from (1, 2, 3) to 7 expects {7, 2, 3}.
struct KindCase {
    std::string name;
    Tween (*start)(TweenTest&);
    Values (*read)(TweenTest&);
    Values end;
};

// World moves use obj, which has no parent, so exact comparison works. The child sits under a
// turned and scaled parent, so here it gets local moves, and its world moves are tested with a
// tolerance further down.
const KindCase kKinds[] = {
    {"move", [](TweenTest& t) { return tween::move(t.obj, {3, -4, 5}, 0.37f); },
     [](TweenTest& t) { return xyz(t.obj->transform().position()); }, {3, -4, 5}},
    {"moveX", [](TweenTest& t) { return tween::moveX(t.obj, 7, 0.37f); },
     [](TweenTest& t) { return xyz(t.obj->transform().position()); }, {7, 2, 3}},
    {"moveY", [](TweenTest& t) { return tween::moveY(t.obj, -6, 0.37f); },
     [](TweenTest& t) { return xyz(t.obj->transform().position()); }, {1, -6, 3}},
    {"localMove", [](TweenTest& t) { return tween::localMove(t.child, {1, 2, 0}, 0.37f); },
     [](TweenTest& t) { return xyz(t.child->transform().localPosition()); }, {1, 2, 0}},
    {"localMoveX", [](TweenTest& t) { return tween::localMoveX(t.child, 4, 0.37f); },
     [](TweenTest& t) { return xyz(t.child->transform().localPosition()); }, {4, 0, 0}},
    {"localMoveY", [](TweenTest& t) { return tween::localMoveY(t.child, -3, 0.37f); },
     [](TweenTest& t) { return xyz(t.child->transform().localPosition()); }, {0, -3, 0}},
    {"rotateZ", [](TweenTest& t) { return tween::rotateZ(t.obj, 120, 0.37f); },
     [](TweenTest& t) { return Values{t.obj->transform().eulerZ()}; }, {120}},
    {"scale", [](TweenTest& t) { return tween::scale(t.obj, {4, 3, 2}, 0.37f); },
     [](TweenTest& t) { return xyz(t.obj->transform().localScale()); }, {4, 3, 2}},
    {"scaleUniform", [](TweenTest& t) { return tween::scale(t.obj, 1.3f, 0.37f); },
     [](TweenTest& t) { return xyz(t.obj->transform().localScale()); }, {1.3f, 1.3f, 1.3f}},
    {"color", [](TweenTest& t) { return tween::color(t.tint, {1, 0, 0.9f, 0.5f}, 0.37f); },
     [](TweenTest& t) { return rgba(t.tint->value); }, {1, 0, 0.9f, 0.5f}},
    {"fade", [](TweenTest& t) { return tween::fade(t.tint, 0, 0.37f); },
     [](TweenTest& t) { return rgba(t.tint->value); }, {0.2f, 0.4f, 0.6f, 0}},
    {"fill", [](TweenTest& t) { return tween::fill(t.fillable, 0.1f, 0.37f); },
     [](TweenTest& t) { return Values{t.fillable->amount}; }, {0.1f}},
    {"memberFloat",
     [](TweenTest& t) {
         return tween::to(*t.gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 12.25f, 0.37f);
     },
     [](TweenTest& t) { return Values{t.gauge->size}; }, {12.25f}},
    {"lambdaFloat",
     [](TweenTest& t) {
         // The lambdas run after this function has returned, so they hold a copy of the pointer.
         Gauge* g = t.gauge;
         return tween::to(*g, [g] { return g->size; }, [g](float v) { g->size = v; }, 3.5f, 0.37f);
     },
     [](TweenTest& t) { return Values{t.gauge->size}; }, {3.5f}},
};

// Joins the scene fixture with the table, so each kind runs in a fresh engine and scene.
struct KindTest : TweenTest, ::testing::WithParamInterface<KindCase> {};

} // namespace

// Midway every moving channel lies strictly between start and end; the 0.37 s tween does not
// end on a frame boundary, so the last step overshoots in time and must land on the end value.
TEST_P(KindTest, PassesBetweenAndEndsExactlyOnItsEndValue) {
    const KindCase& c = GetParam();
    Values before = c.read(*this);
    bool completed = false;
    c.start(*this).onComplete([&] { completed = true; });
    // 0.185 s rounds to 11 frames, or 0.183 s, about half of the tween.
    seconds(0.185);
    Values mid = c.read(*this);
    ASSERT_EQ(mid.size(), c.end.size());
    for (size_t k = 0; k < mid.size(); ++k) {
        // A channel whose start equals its end must hold that exact value midway, so that a moveX,
        // for example, does not disturb y or z.
        if (before[k] == c.end[k]) {
            EXPECT_EQ(mid[k], c.end[k]) << "channel " << k << " should not move";
        } else {
            EXPECT_GT(mid[k], std::min(before[k], c.end[k])) << "channel " << k;
            EXPECT_LT(mid[k], std::max(before[k], c.end[k])) << "channel " << k;
        }
    }
    EXPECT_FALSE(completed);
    // Twelve more frames make 23, or 0.383 s, which is the first frame past 0.37 s.
    seconds(0.2);
    EXPECT_TRUE(completed);
    EXPECT_EQ(c.read(*this), c.end);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, WorldMovesOfAChildLandOnTheWorldValueAndKeepTheOtherAxes) {
    Vec3 start = child->transform().position();
    // The parent stands at (10, 0, 0), turned by 90 degrees and scaled by 2, so the child's world
    // position is (10 - 2y, 2x) in its local x and y. World x = 20 therefore needs local y = -5,
    // and the move to (-1, 6) below needs local (3, 5.5).
    tween::moveX(child, 20, 0.3f);
    seconds(0.3);
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 20, 1e-4);
    EXPECT_NEAR(p.y, start.y, 1e-4);
    tween::move(child, {-1, 6, 0}, 0.3f);
    seconds(0.3);
    p = child->transform().position();
    EXPECT_NEAR(p.x, -1, 1e-4);
    EXPECT_NEAR(p.y, 6, 1e-4);
}

TEST(Easing, EndsAtZeroAndOneWithTheirKnownMidpoints) {
    struct Case {
        Ease ease;
        // The sine midpoints are about 0.293 and 0.707, and out-quad gives 1 - 0.5 * 0.5 = 0.75.
        float mid;
    } cases[] = {{Ease::Linear, 0.5f},
                 {Ease::InSine, 1.0f - std::cos(kPi / 4)},
                 {Ease::OutSine, std::sin(kPi / 4)},
                 {Ease::InOutElastic, 0.5f},
                 {Ease::OutQuad, 0.75f}};
    for (auto c : cases) {
        SCOPED_TRACE(int(c.ease));
        EXPECT_EQ(eased(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(eased(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(eased(c.ease, 0.5f), c.mid, 1e-4);
        // Progress outside 0 to 1 is clamped, so time past the end of a tween cannot carry the
        // value beyond its end.
        EXPECT_EQ(eased(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(eased(c.ease, 1.5f), 1.0f);
    }
    // The in-out elastic overshoots past its end value before settling.
    EXPECT_GT(eased(Ease::InOutElastic, 0.6f), 1.05f);
    // The first half mirrors this and dips below the start value, so a setter must expect values
    // outside the range from start to end.
    EXPECT_LT(eased(Ease::InOutElastic, 0.4f), -0.05f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, EveryEasingEndsExactlyAndTheDefaultIsOutQuad) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutElastic, Ease::OutQuad}) {
        SCOPED_TRACE(int(e));
        // Each tween starts from the current value, and the previous round left the gauge at 7.3,
        // so without this reset nothing would move.
        gauge->size = 0;
        tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 7.3f, 0.3f).ease(e);
        // Nine of the tween's 18 frames, so progress is about one half. The 12 frames further down
        // pass the end.
        seconds(0.15);
        EXPECT_NEAR(gauge->size, 7.3f * eased(e, 0.5f), 0.05f);
        seconds(0.2);
        EXPECT_EQ(gauge->size, 7.3f);
    }
    gauge->size = 0;
    // No easing is given, so halfway the value is 10 * 0.75 = 7.5 and not the 5 of a linear tween.
    tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 10, 1);
    seconds(0.5);
    EXPECT_NEAR(gauge->size, 7.5f, 1e-3);
}

TEST_F(TweenTest, RelativeEndsAreOffsetsFromWhereTheTweenStarts) {
    tween::moveY(obj, 5, 2).relative();
    seconds(2);
    EXPECT_EQ(obj->transform().position().y, 7);
    // The same offset again, now from 7, so it ends on 12. An offset taken from the object's first
    // position would end on 7 once more.
    tween::moveY(obj, 5, 2).relative();
    seconds(2);
    EXPECT_EQ(obj->transform().position().y, 12);
    EXPECT_EQ(obj->transform().position().x, 1);

    tween::localMoveX(child, -2, 0.2f).relative();
    tween::scale(obj, {1, 1, 1}, 0.2f).relative();
    // A relative fade adds to the alpha, so 1 - 0.25 = 0.75, and likewise the scale goes from 1 to
    // 1 + 1 = 2.
    tween::fade(tint, -0.25f, 0.2f).relative();
    seconds(0.2);
    EXPECT_EQ(child->transform().localPosition().x, -2);
    EXPECT_EQ(obj->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(tint->value.a, 0.75f);
}

TEST_F(TweenTest, RotationTurnsTheShortWayOrBeyond360AsAsked) {
    struct Case {
        RotateMode mode;
        bool relative;
        // turn is the signed angle covered on the way and end is the angle read afterwards, which
        // is wrapped into one turn. Going by 370 from 30, Shortest drops the full turn and covers
        // 10, while Beyond360 covers all 370. Both end on 40. Going by -90 from 30 gives -60, read
        // as 300.
        float from, value, turn, end;
    } cases[] = {
        {RotateMode::Shortest, false, 350, 10, 20, 10},
        {RotateMode::Shortest, false, 10, 350, -20, 350},
        {RotateMode::Beyond360, false, 0, 720, 720, 0},
        {RotateMode::Beyond360, false, 350, 10, -340, 10},
        {RotateMode::Shortest, true, 30, 10, 10, 40},
        {RotateMode::Shortest, true, 30, 370, 10, 40},
        {RotateMode::Beyond360, true, 30, 370, 370, 40},
        {RotateMode::Beyond360, true, 30, -90, -90, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by/to " + std::to_string(c.value));
        obj->transform().setEulerZ(c.from);
        tween::rotateZ(obj, c.value, 1, c.mode).relative(c.relative).ease(Ease::Linear);
        float turned = 0, last = c.from;
        // One frame more than the second the tween lasts, so the end is included.
        for (int i = 0; i < 61; ++i) {
            frames(1);
            float now = obj->transform().eulerZ();
            // The angle read back is wrapped, so 0 to 720 would look like no turn at all. Adding
            // up the change per frame recovers it, which works as long as a frame turns less than
            // 180 degrees. The fastest case here turns 12.
            turned += deltaAngle(last, now);
            last = now;
        }
        EXPECT_NEAR(turned, c.turn, 1e-3);
        EXPECT_EQ(obj->transform().eulerZ(), c.end);
    }
}

TEST_F(TweenTest, DelayHoldsTheTweenThenStartsFromWhereTheTargetIsThen) {
    uint64_t created = engine.frameCount();
    uint64_t startedAt = 0, completedAt = 0;
    float yAtStart = 0;
    tween::moveY(obj, 10, 0.5f)
        .ease(Ease::Linear)
        .delay(0.5f)
        .onStart([&] {
            startedAt = engine.frameCount();
            yAtStart = obj->transform().position().y;
        })
        .onComplete([&] { completedAt = engine.frameCount(); });
    frames(10);
    EXPECT_EQ(obj->transform().position().y, 2);
    // The start value must be read when the delay ends, not when the tween is made. Halfway from 4
    // to 10 is 7, while from the old y = 2 it would be 6.
    obj->transform().setPosition({1, 4, 3}); // moved by something else during the delay
    // This is frame 29 of the 30 that 0.5 s takes, so the start callback must still be waiting.
    frames(19);
    EXPECT_EQ(startedAt, 0u);
    frames(1);
    EXPECT_EQ(startedAt, created + 30);
    EXPECT_EQ(yAtStart, 4);
    seconds(0.25);
    EXPECT_NEAR(obj->transform().position().y, 7, 1e-3);
    seconds(0.25);
    // The delay ends and the motion's clock begins on the same frame, so 30 frames of delay and 30
    // of motion complete at exactly 60.
    EXPECT_EQ(completedAt, created + 60);
    EXPECT_EQ(obj->transform().position().y, 10);
}

TEST_F(TweenTest, StartFiresOnceOnTheFirstStepOfAnUndelayedLoopingTween) {
    int starts = 0;
    uint64_t created = engine.frameCount();
    uint64_t at = 0;
    // Five loops of 0.1 s fit into the second below, so a start callback fired per loop would be
    // counted five times.
    tween::scale(obj, 2, 0.1f).loops(5).onStart([&] {
        ++starts;
        at = engine.frameCount();
    });
    seconds(1);
    EXPECT_EQ(starts, 1);
    // The callback waits for the first step and does not run during creation, which leaves time to
    // chain onStart after the tween is made.
    EXPECT_EQ(at, created + 1);
}

TEST_F(TweenTest, RestartLoopsBeginAgainFromTheStartAndCompleteOnce) {
    gauge->size = 0;
    int completions = 0;
    tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 1, 0.5f)
        .ease(Ease::Linear)
        .loops(3, LoopType::Restart)
        .onComplete([&] { ++completions; });
    seconds(0.25);
    EXPECT_NEAR(gauge->size, 0.5f, 1e-3);
    seconds(0.3); // 0.05 s into the second loop
    EXPECT_NEAR(gauge->size, 0.1f, 1e-3);
    // This makes 1.45 s of the 1.5 s that three loops take, so the completion must not have come
    // yet, although two loops have ended.
    seconds(0.9);
    EXPECT_EQ(completions, 0);
    seconds(0.05);
    EXPECT_EQ(completions, 1);
    // The last loop stays on the end value and does not jump back to the start as the earlier ones
    // do.
    EXPECT_EQ(gauge->size, 1);
    seconds(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, OneLongFrameCarriesAcrossSeveralLoops) {
    gauge->size = 0;
    tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 1, 0.5f)
        .ease(Ease::Linear)
        .loops(3, LoopType::Restart);
    // 1.3 s is two whole loops and 0.3 s of the third, and 0.3 / 0.5 = 0.6. Dropping the time left
    // over at a loop's end would give another value.
    engine.frame(1.3); // into the third loop by 0.3 s
    EXPECT_NEAR(gauge->size, 0.6f, 1e-4);
    EXPECT_EQ(tweens->activeCount(), 1u);
    // The total of 2.3 s is well past the 1.5 s of three loops, so the value must stop at the end
    // instead of wrapping into a fourth.
    engine.frame(1.0);
    EXPECT_EQ(gauge->size, 1);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, YoyoOfTwoLoopsGoesOutAndBackToTheStartExactly) {
    // The countdown's pulse: (4, 4, 4) over 0.2 s, out and back.
    uint64_t created = engine.frameCount();
    uint64_t completedAt = 0;
    tween::scale(obj, {4, 4, 4}, 0.2f).loops(2, LoopType::Yoyo).onComplete([&] {
        completedAt = engine.frameCount();
    });
    // The duration is per leg, so after 12 frames the scale is at its turning point and the whole
    // pulse takes 24.
    seconds(0.2);
    EXPECT_NEAR(obj->transform().localScale().x, 4, 1e-3);
    seconds(0.1);
    float back = obj->transform().localScale().x;
    EXPECT_GT(back, 1);
    EXPECT_LT(back, 4);
    seconds(0.1);
    EXPECT_EQ(completedAt, created + 24);
    // Compared exactly, because a target that is pulsed again and again would drift if the way
    // back ended only near the start.
    EXPECT_EQ(obj->transform().localScale(), Vec3::one());
}

TEST_F(TweenTest, YoyoOfOddLoopsEndsOnTheEndValue) {
    gauge->size = 0;
    // Three legs go out, back and out, taking 0.3 s in all. The first check is at 0.15 s, in the
    // middle of the way back, and the last at 0.35 s, past the end.
    tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 2, 0.1f).loops(3, LoopType::Yoyo);
    seconds(0.15);
    EXPECT_LT(gauge->size, 2); // on the way back
    seconds(0.2);
    EXPECT_EQ(gauge->size, 2);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, EndlessLoopsKeepGoingAndNeverComplete) {
    int completions = 0;
    gauge->size = 0;
    tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 1, 0.5f)
        .ease(Ease::Linear)
        .loops(-1, LoopType::Yoyo)
        .onComplete([&] { ++completions; });
    tween::scale(obj, {2.5f, 2.5f, 2.5f}, 0.2f).loops(-1, LoopType::Restart);
    // 6000 frames of stepping, so the check on the gauge below also fails if small timing errors
    // add up from loop to loop.
    seconds(100);
    EXPECT_EQ(tweens->activeCount(), 2u);
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(gauge->size, 0, 1e-3); // 200 legs: back at the start
    seconds(0.25);
    EXPECT_NEAR(gauge->size, 0.5f, 1e-3);
    seconds(0.25);
    EXPECT_NEAR(gauge->size, 1, 1e-3);
    seconds(0.25);
    EXPECT_NEAR(gauge->size, 0.5f, 1e-3); // and turning back again
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZeroWhileScaledOnesFreeze) {
    // The air tutorial: time stands still while the craft is turned by +10 degrees.
    obj->transform().setEulerZ(30);
    bool turned = false, scaledStarted = false;
    engine.setTimeScale(0);
    // The unscaled clock gives nine frames for 0.15 s even at time scale 0, and the turn ends on
    // 30 + 10 = 40.
    tween::rotateZ(obj, 10, 0.15f, RotateMode::Beyond360).relative().unscaled().ease(Ease::Linear).onComplete([&] {
        turned = true;
    });
    tween::moveY(child, 9, 0.5f).onStart([&] { scaledStarted = true; });
    Vec3 childBefore = child->transform().localPosition();
    frames(9);
    EXPECT_TRUE(turned);
    EXPECT_EQ(obj->transform().eulerZ(), 40);
    seconds(1);
    // With no scaled time passing, a tween without a delay does not even start, so its start
    // callback waits until time runs again.
    EXPECT_FALSE(scaledStarted);
    EXPECT_EQ(child->transform().localPosition(), childBefore);

    engine.setTimeScale(0.5f); // half speed: the 0.5 s move takes a second
    // 0.9 s at half speed is 0.45 s of the 0.5 s move, so it has started and is still active. The
    // next 0.1 s brings the rest.
    seconds(0.9);
    EXPECT_TRUE(scaledStarted);
    EXPECT_EQ(tweens->activeCount(), 1u);
    seconds(0.1);
    EXPECT_EQ(tweens->activeCount(), 0u);
    EXPECT_NEAR(child->transform().position().y, 9, 1e-4);
}
