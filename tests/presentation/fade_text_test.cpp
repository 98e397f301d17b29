// FadeText: the frame on which a text goes (counted in single precision), the colour it keeps,
// and the rise that stops with the object.
#include "presentation/fade_text.hpp"
#include "support/scene_fixture.hpp"

#include "engine/core/core.hpp"
#include "engine/render/world_text.hpp"
#include "engine/tween/tween_manager.hpp"

#include <gtest/gtest.h>

namespace {

class FadeTextTest : public SceneFixture {
protected:
    void SetUp() override {
        engine.addSystem<sd::TweenManager>();
        loadEmpty();
    }

    sd::SceneObject* makeText(sd::Color color, bool withMesh = true) {
        sd::SceneObject* o = scene().createObject("Popup");
        o->transform().setPosition({1, 10, 0});
        if (withMesh) o->addComponent<sd::WorldText>("+10", 0.7f)->setColor(color);
        o->addComponent<FadeText>();
        return o;
    }

    // Frames stepped until the object is gone (0 if it outlives the budget).
    int framesToRemoval(sd::SceneObject* o, int budget = 400) {
        sd::Ref<sd::SceneObject> ref = o;
        for (int frame = 1; frame <= budget; ++frame) {
            engine.frame();
            if (!ref) return frame;
        }
        return 0;
    }
};

TEST_F(FadeTextTest, IsRemovedAtTheFrameItsOpacityReachesTwoPercent) {
    struct Case {
        float startAlpha;
        int frame;
    };
    for (Case c : {Case{1.0f, 99}, Case{0.5f, 49}}) {
        SCOPED_TRACE(c.startAlpha);
        EXPECT_EQ(framesToRemoval(makeText(sd::Color::hex(0xFFC83D, c.startAlpha))), c.frame);
    }
}

TEST_F(FadeTextTest, LowersOnlyTheOpacityAndRisesUntilItGoes) {
    sd::SceneObject* o = makeText(sd::Color{0.2f, 0.4f, 0.6f, 1.0f});
    sd::WorldText* text = o->getComponent<sd::WorldText>();
    engine.runFrames(10);
    sd::Color c = text->color();
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.b, 0.6f);
    EXPECT_NEAR(c.a, 0.90f, 1e-5f);
    EXPECT_FLOAT_EQ(o->getComponent<FadeText>()->c.a, c.a) << "the mesh shows the component's colour";

    float y = 10;
    sd::Ref<sd::SceneObject> ref = o;
    for (int frame = 11; frame < 99; ++frame) {
        engine.frame();
        float now = o->transform().position().y;
        EXPECT_GE(now, y) << "frame " << frame;
        y = now;
    }
    EXPECT_GT(y, 14.0f) << "most of the rise is done by its last frame";
    EXPECT_LT(y, 15.0f) << "the 2 s rise is cut short by the removal";
    EXPECT_FLOAT_EQ(o->transform().position().x, 1.0f);
    engine.frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.system<sd::TweenManager>()->activeCount(), 0u) << "the rise stops with the object";
}

TEST_F(FadeTextTest, WithoutATextItSaysSoAndStillGoesOnTime) {
    sd::LogCapture log;
    sd::SceneObject* o = makeText({}, false);
    EXPECT_EQ(framesToRemoval(o), 99);
    EXPECT_EQ(log.count("has no world text"), 1);
}

// A pooled text goes inactive on the frame a plain one is removed, and a reuse is the same fade
// again: its first colour, a fresh rise from where it is placed, gone after as many frames.
TEST_F(FadeTextTest, APooledTextFadesTheSameEachTimeItIsReused) {
    sd::Color gold{1, 0.8f, 0.2f, 1};
    sd::SceneObject* o = makeText(gold);
    o->getComponent<FadeText>()->recycle = true;
    auto fadeFrames = [&] {
        for (int frame = 1; frame <= 400; ++frame) {
            engine.frame();
            if (!o->activeSelf()) return frame;
        }
        return 0;
    };
    int first = fadeFrames();
    EXPECT_EQ(first, framesToRemoval(makeText(gold)));
    ASSERT_TRUE(o->alive());

    o->transform().setPosition({3, 40, 0});
    o->setActive(true);
    sd::SceneObject* fresh = makeText(gold);
    fresh->transform().setPosition({3, 40, 0});
    auto* text = o->getComponent<sd::WorldText>();
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
    engine.runFrames(60);
    EXPECT_FLOAT_EQ(o->transform().position().y, fresh->transform().position().y) << "rises from its new place only";
    EXPECT_FLOAT_EQ(text->color().a, fresh->getComponent<sd::WorldText>()->color().a);
    EXPECT_EQ(60 + fadeFrames(), first);
}

} // namespace
