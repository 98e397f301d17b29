// Stopping tweens: kill by target with and without completion, targets that die, and callbacks
// that kill or start tweens while the manager is stepping.
#include "tween_fixture.hpp"

#include <stdexcept>
#include <string>
#include <vector>

using namespace sd;
using namespace tweentest;

// Both tweens run on one object and are stopped halfway with no completion asked for. Their
// callbacks must stay silent and the object must stay where it was.
TEST_F(TweenTest, KillWithoutCompletionStopsEveryTweenOfTheTargetWhereItIs) {
    int completions = 0, otherCompletions = 0;
    tween::scale(obj, {3, 3, 3}, 1).onComplete([&] { ++completions; });
    tween::moveY(obj, 10, 1).onComplete([&] { ++completions; });
    tween::moveY(child, 10, 1).onComplete([&] { ++otherCompletions; });
    seconds(0.5);
    Vec3 scale = obj->transform().localScale(), pos = obj->transform().position();
    // kill returns how many tweens it stopped. The child's tween has another object as its target,
    // so it is not counted and runs on to its own completion.
    EXPECT_EQ(tween::kill(*obj), 2);
    EXPECT_FALSE(tweens->isTweening(*obj));
    // The tweens had half a second left, so one that was still alive would move the object or
    // complete within this second.
    seconds(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(obj->transform().localScale(), scale);
    EXPECT_EQ(obj->transform().position(), pos);
    EXPECT_EQ(otherCompletions, 1);
}

// Completing kills have to find the end value from the loop settings. After 0.3 s the pulse is
// still on its first 0.4 s leg, yet it must jump to the end of its second leg, which is y = 2 and
// not 10.
TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndCompletesOnce) {
    int scaleDone = 0, pulseDone = 0, endlessDone = 0;
    tween::scale(obj, {3, 3, 3}, 1).onComplete([&] { ++scaleDone; });
    tween::moveY(obj, 10, 0.4f).loops(2, LoopType::Yoyo).onComplete([&] { ++pulseDone; });
    tween::fade(tint, 0, 0.2f).loops(-1, LoopType::Yoyo).onComplete([&] { ++endlessDone; });
    seconds(0.3);
    EXPECT_EQ(tween::kill(*obj, true), 2);
    // The fade's target is the tint component, not the scene object, so the kill above does not
    // count it and it needs its own.
    EXPECT_EQ(tween::kill(*tint, true), 1);
    EXPECT_EQ(obj->transform().localScale(), (Vec3{3, 3, 3}));
    EXPECT_EQ(obj->transform().position().y, 2); // an even yo-yo ends where it began
    EXPECT_EQ(tint->value.a, 0);                 // an endless one on its end value
    // A further second of stepping shows that a tween completed by hand is not completed again by
    // the manager.
    seconds(1);
    EXPECT_EQ(scaleDone, 1);
    EXPECT_EQ(pulseDone, 1);
    EXPECT_EQ(endlessDone, 1);
}

TEST_F(TweenTest, CompletingATweenStillInItsDelayStartsItThenCompletesIt) {
    std::vector<std::string> calls;
    Tween t = tween::moveX(obj, 5, 1)
                  .delay(3)
                  .onStart([&] { calls.push_back("start"); })
                  .onComplete([&] { calls.push_back("complete"); });
    // Two frames are 1/30 s, far inside the 3 s delay, so the start callback has not run yet.
    // complete() must then run start and completion in that order by itself, with no frame in
    // between.
    frames(2);
    t.complete();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(obj->transform().position().x, 5);
    EXPECT_FALSE(t.active());
}

TEST_F(TweenTest, AHandleStopsOnlyItsOwnTweenAndIsInertAfterwards) {
    int done = 0;
    Tween scale = tween::scale(obj, 2, 1);
    tween::moveX(obj, 5, 1).onComplete([&] { ++done; });
    EXPECT_TRUE(scale.active());
    scale.kill();
    EXPECT_FALSE(scale.active());
    // If the dead handle still reached a tween, the completing kill would add 100 to done and the
    // check for 1 below would fail.
    scale.onComplete([&] { done += 100; }).loops(-1).kill(true); // all no-ops now
    seconds(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, KillingAComponentStopsItsColourAndFillButNotItsObjectsTransform) {
    // The timing bar: fill and colour run together and are killed together.
    int done = 0;
    tween::fill(image, 0, 2.01f).ease(Ease::Linear).onComplete([&] { ++done; });
    tween::color(image, {0, 1, 0, 1}, 2.01f).onComplete([&] { ++done; });
    // This tween is started through the image but counts as the scene object's, so killing the
    // image below returns 2, not 3, and the scale still reaches 1.4.
    tween::scale(image, 1.4f, 1); // the transform belongs to the image's scene object
    seconds(1);
    float fill = image->amount;
    Color c = image->value;
    EXPECT_EQ(tween::kill(*image), 2);
    seconds(2);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(image->amount, fill);
    EXPECT_EQ(image->value, c);
    EXPECT_EQ(image->object().transform().localScale(), (Vec3{1.4f, 1.4f, 1.4f}));
    tween::scale(image, 1, 1);
    // Killing by transform finds the tween that was started through the image, since both lead to
    // the same object.
    EXPECT_EQ(tween::kill(image->transform()), 1);
}

// The targets are freed at the end of the frame in which they die, so writes are counted
// outside them.
TEST_F(TweenTest, ADestroyedTargetStopsItsTweenWithoutTouchingIt) {
    int done = 0, started = 0, writes = 0;
    Gauge* g = gauge;
    tween::to(*g, [g] { return g->size; }, [g, &writes](float v) { ++writes, g->size = v; }, 20, 1)
        .onComplete([&] { ++done; });
    // The object dies at 0.25 s while this fade still waits out its 0.5 s delay. That covers a
    // target lost before its tween has started, so even the start callback must not run.
    tween::fade(tint, 0, 1).delay(0.5f).onStart([&] { ++started; }).onComplete([&] { ++done; });
    tween::moveX(parent, 0, 1).onComplete([&] { ++done; });
    tween::moveX(child, 0, 1).onComplete([&] { ++done; });
    seconds(0.25);
    // Taken right before the destroy with no frame between, so the later comparison also catches a
    // write made in the very frame in which the target dies.
    int before = writes;
    EXPECT_GT(before, 0);
    obj->destroy(); // its components go with it
    child->destroy(); // a child dying leaves its parent's tween alone
    seconds(1);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(done, 1); // only the parent's move
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, ADestroyedComponentStopsItsTweenWhileItsObjectsTweensGoOn) {
    int done = 0, writes = 0;
    Gauge* g = gauge;
    tween::to(*g, [g] { return g->size; }, [g, &writes](float v) { ++writes, g->size = v; }, 20, 1)
        .onComplete([&] { ++done; });
    tween::moveX(obj, 9, 1).onComplete([&] { ++done; });
    seconds(0.5);
    int before = writes;
    // This destroys the component and not its object. The gauge's tween must stop while the move
    // on obj, halfway through, goes on to 9.
    sd::destroy(gauge);
    seconds(1);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(obj->transform().position().x, 9);
}

TEST_F(TweenTest, ASceneLoadEndsTheOldScenesTweensAndKeepsThePersistentOnes) {
    SceneObject* keeper = engine.persistentScene().createObject("services");
    int oldDone = 0, keptDone = 0;
    tween::moveX(obj, 9, 1).onComplete([&] { ++oldDone; });
    tween::moveX(keeper, 9, 1).onComplete([&] { ++keptDone; });
    seconds(0.5);
    // Loading scene 0 again runs the fixture's scene function once more, which points obj, tint
    // and the rest at new objects. The keeper lives in the persistent scene, so its pointer stays
    // good and its half-finished move completes.
    engine.loadScene(0);
    seconds(1);
    EXPECT_EQ(oldDone, 0);
    EXPECT_EQ(keptDone, 1);
    EXPECT_EQ(keeper->transform().position().x, 9);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, ACompletionCanChainTheNextTweenOnTheSameTarget) {
    // The feedback text: fade in over 0.2 s, then out over 0.2 s after a 1 s pause.
    tint->value.a = 0;
    // The expected frame adds up as 12 for the fade in, 60 for the delay and 12 for the fade out,
    // so the second fade completes 84 frames after creation.
    uint64_t created = engine.frameCount(), outDoneAt = 0;
    tween::fade(tint, 1, 0.2f).onComplete([&] {
        tween::fade(tint, 0, 0.2f).delay(1).onComplete([&] { outDoneAt = engine.frameCount(); });
    });
    tween::scale(obj, 2, 1).kill(); // leaves a free slot after the fade's, for the chained tween
    frames(12);
    EXPECT_EQ(tint->value.a, 1);
    EXPECT_EQ(tweens->activeCount(), 1u);
    frames(59);
    EXPECT_EQ(tint->value.a, 1); // the new tween counts its delay from the next frame
    frames(12);
    // This is frame 83, one before the end, so some alpha is still left.
    EXPECT_GT(tint->value.a, 0);
    frames(1);
    EXPECT_EQ(outDoneAt, created + 84);
    EXPECT_EQ(tint->value.a, 0);
}

TEST_F(TweenTest, ATweenThatRestartsItselfFromItsCompletionRunsOnAndReusesItsSlot) {
    int rounds = 0;
    // The function captures itself by reference, so it must be declared with its full type first
    // and must outlive the tweens that call it.
    std::function<void()> again = [&] {
        // The first tween goes to 0 and each completion starts a move to the new count. The tenth
        // completion raises rounds to 10 and starts nothing, so the last target is 9.
        if (++rounds < 10) tween::moveX(obj, float(rounds), 0.05f).onComplete(again);
    };
    tween::moveX(obj, 0, 0.05f).onComplete(again);
    seconds(2);
    EXPECT_EQ(rounds, 10);
    EXPECT_EQ(obj->transform().position().x, 9);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, ACompletionThatKillsAnotherTargetStopsItWithoutItsCompletion) {
    int childDone = 0;
    // Both 0.2 s moves fall due in the same step. This one completes first and kills the child's
    // tweens, so the manager must notice during its pass that a later tween has died.
    tween::moveX(obj, 3, 0.2f).onComplete([&] { tween::kill(*child); });
    tween::moveX(child, 3, 0.2f).onComplete([&] { ++childDone; }); // same step, later in the pass
    tween::moveY(child, 3, 1).onComplete([&] { ++childDone; });
    seconds(1.5);
    EXPECT_EQ(childDone, 0);
    EXPECT_LT(child->transform().localPosition().x, 3);
}

TEST_F(TweenTest, ACompletionThatCompletesItsOwnTargetFiresEachCompletionOnce) {
    int first = 0, second = 0, third = 0;
    tween::moveX(obj, 3, 0.2f).onComplete([&] {
        ++first;
        // Runs inside a completion. It finishes the scale, due in this same step, and moveY, which
        // still has 0.8 s to go. The rest of the pass must not complete them a second time.
        tween::kill(*obj, true);
    });
    tween::scale(obj, 2, 0.2f).onComplete([&] { ++second; });
    tween::moveY(obj, 5, 1).onComplete([&] {
        ++third;
        tween::kill(*obj, true); // nothing else left: must not reach itself again
    });
    seconds(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(obj->transform().position().y, 5);
}

TEST_F(TweenTest, AKillDoesNotReachTweensThatItsCompletionsStart) {
    bool restarted = false;
    tween::moveX(obj, 3, 1).onComplete([&] { tween::moveY(obj, 8, 0.5f).onComplete([&] { restarted = true; }); });
    tween::scale(obj, 2, 1).kill(); // a free slot after the first, for the new tween to take
    // The count is 1 because the scale was already dead and the moveY started by the completion is
    // not part of this kill. Otherwise a tween that restarts itself could be completed over and
    // over.
    EXPECT_EQ(tween::kill(*obj, true), 1);
    EXPECT_TRUE(tweens->isTweening(*obj));
    seconds(0.5);
    EXPECT_TRUE(restarted);
    EXPECT_EQ(obj->transform().position().y, 8);
}

TEST_F(TweenTest, AStartCallbackThatKillsItsOwnTweenLeavesTheTargetUntouched) {
    int done = 0;
    // Declared before the assignment so that the start callback can refer to the handle. By the
    // time the callback runs, at the first step, it holds the tween.
    Tween self;
    self = tween::to(*gauge, &Gauge::orthographicSize, &Gauge::setOrthographicSize, 3, 0.5f)
               .onStart([&] { self.kill(); })
               .onComplete([&] { ++done; });
    seconds(1);
    // The start callback runs before the first write, and the step has to check after it that the
    // tween is still alive.
    EXPECT_EQ(gauge->writes, 0);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, ASetterThatKillsItsTweenAndStartsManyOthersIsSafe) {
    // Enough new tweens to grow the pool while the setter is still running.
    int finished = 0;
    Tween self;
    self = tween::to(
        *gauge, [this] { return gauge->size; },
        [&](float v) {
            gauge->size = v;
            self.kill();
            for (int i = 0; i < 300; ++i)
                tween::scale(child, float(i), 0.1f).onComplete([&] { ++finished; });
        },
        0, 1);
    // One frame calls the setter once. A second call would start another 300 tweens, so the exact
    // count also shows that the killed tween did not step again.
    frames(1);
    EXPECT_EQ(tweens->activeCount(), 300u);
    seconds(0.1);
    EXPECT_EQ(finished, 300);
    // All 300 tweens write the same scale in their last step, so 299 shows that the one started
    // last also writes last.
    EXPECT_EQ(child->transform().localScale().x, 299);
}

TEST_F(TweenTest, AThrowingCallbackIsReportedAndTheOthersRunOn) {
    LogCapture log;
    int done = 0;
    tween::moveX(obj, 3, 0.2f).onComplete([] { throw std::runtime_error("boom"); });
    // Due in the same step as the throwing one, so it would miss its completion if the exception
    // ended the pass.
    tween::moveX(child, 3, 0.2f).onComplete([&] { ++done; });
    seconds(0.2);
    EXPECT_EQ(log.count("completion callback failed: boom"), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(obj->transform().position().x, 3);
}

TEST_F(TweenTest, MissingOrDeadTargetsGiveInertHandles) {
    // Tintable but not a Behaviour, so there is no engine object whose lifetime a tween could
    // follow. Such a target is refused with a log message, while the null targets above do not log
    // that one.
    struct LooseTint : Tintable {
        Color color() const override { return {}; }
        void setColor(Color) override {}
    } loose;
    LogCapture log;
    EXPECT_FALSE(tween::move(static_cast<SceneObject*>(nullptr), {1, 1, 1}, 1).active());
    EXPECT_FALSE(tween::fade(static_cast<Tintable*>(nullptr), 0, 1).active());
    EXPECT_FALSE(tween::fade(loose, 0, 1).onComplete([] {}).active());
    EXPECT_EQ(log.count("not an engine object"), 1);
    child->destroy();
    // The child is already marked as destroyed but its memory lasts until the end of the frame, so
    // the pointer can still be passed and a new tween is refused.
    EXPECT_FALSE(tween::scale(child, 2, 1).active());
    EXPECT_EQ(tween::kill(static_cast<Object*>(nullptr)), 0);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TweenTest, AZeroDurationTweenLandsOnItsEndAtItsFirstStep) {
    int done = 0;
    // With no duration, endless loops have no time to fill, so the tween lands on its end value
    // and completes instead of looping on. The negative duration below behaves the same way.
    tween::moveX(obj, 4, 0).loops(-1).onComplete([&] { ++done; });
    tween::moveY(obj, 6, -1).onComplete([&] { ++done; });
    frames(1);
    EXPECT_EQ(obj->transform().position(), (Vec3{4, 6, 3}));
    EXPECT_EQ(done, 2);
}

// Uses a plain engine without the fixture, because the fixture's SetUp adds the tween manager.
// Starting a tween then logs once and gives an inert handle, and kill finds nothing.
TEST(TweenWithoutManager, ReportsAndDoesNothing) {
    Engine engine;
    engine.registerScene(0, "s", [](Scene& s) { s.createObject("o"); });
    engine.loadSceneImmediately(0);
    LogCapture log;
    SceneObject* o = engine.find("o");
    EXPECT_FALSE(tween::moveX(o, 1, 1).active());
    EXPECT_EQ(log.count("no tween manager"), 1);
    EXPECT_EQ(tween::kill(*o), 0);
}
