#include "presentation/clear_of_hud.hpp"
#include "support/scene_fixture.hpp"

#include "engine/render/render.hpp"

#include <gtest/gtest.h>

namespace {

struct HudFixture : SceneFixture { // no render system: the fade is logic, not pixels
    sd::Camera* cam = nullptr;
    sd::WorldText* text = nullptr;

    void SetUp() override {
        load([this](sd::Scene& s) {
            cam = s.createObject("Main Camera")->addComponent<sd::Camera>();
            cam->object().setTag("MainCamera");
            cam->setOrthographicSize(5); // the view spans y -5 .. 5 around the camera
            sd::SceneObject* o = s.createObject("SkyText");
            text = o->addComponent<sd::WorldText>("Hold tight", 0.5f);
            text->setColor(sd::Color::white().withAlpha(0.8f));
            o->addComponent<ClearOfHud>();
        }, 0);
    }
    float alphaAtViewHeight(float inView) {
        text->transform().setPosition({0, cam->transform().position().y - 5 + 10 * inView, 0});
        engine.frame();
        return text->color().a;
    }
};

} // namespace

TEST_F(HudFixture, ATextFadesOutOnItsWayUpToTheReadouts) {
    const struct {
        float inView, alpha;
    } cases[] = {{0.1f, 0.8f}, {ClearOfHud::kFadeFrom, 0.8f}, {(ClearOfHud::kFadeFrom + ClearOfHud::kHiddenFrom) / 2, 0.4f},
                 {ClearOfHud::kHiddenFrom, 0.0f}, {0.95f, 0.0f}, {0.3f, 0.8f}}; // and back again
    for (const auto& c : cases) EXPECT_NEAR(alphaAtViewHeight(c.inView), c.alpha, 1e-3f) << "at " << c.inView;
    // The camera climbing past the text brings it back: what counts is the height in the view.
    text->transform().setPosition({0, 4.5f, 0});
    engine.frame();
    EXPECT_NEAR(text->color().a, 0.0f, 1e-3f);
    cam->transform().setPosition({0, 8, -10});
    engine.frame();
    EXPECT_NEAR(text->color().a, 0.8f, 1e-3f);
}

TEST_F(HudFixture, AColourSetByAnotherComponentIsTheOneThatFades) {
    alphaAtViewHeight((ClearOfHud::kFadeFrom + ClearOfHud::kHiddenFrom) / 2);
    text->setColor(sd::Color::hex(0xFFC83D).withAlpha(0.6f)); // a fading "+10" sets its colour anew
    engine.frame();
    EXPECT_NEAR(text->color().a, 0.3f, 1e-3f);
    EXPECT_NEAR(text->color().r, 1.0f, 1e-3f);
    engine.frame(); // a frame with nobody else setting it does not compound the fade
    EXPECT_NEAR(text->color().a, 0.3f, 1e-3f);
}
