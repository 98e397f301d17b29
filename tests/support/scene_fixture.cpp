/*
 * Registers its scene just once, through a lambda that reads m_build, so later loads need only
 * swap it.
 */
#include "scene_fixture.hpp"

namespace {
constexpr int kTestScene = 1;
}

void SceneFixture::load(std::function<void(sd::Scene&)> build, int frames) {
    m_build = std::move(build);
    if (!engine.hasScene(kTestScene))
        engine.registerScene(kTestScene, "test", [this](sd::Scene& s) { m_build(s); });
    engine.loadSceneImmediately(kTestScene);
    engine.runFrames(frames);
}
