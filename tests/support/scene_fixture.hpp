#pragma once
// SceneFixture: a headless engine with one scene the test builds, for components that need a few
// objects around them but not the program (no boot, no levels, no services but those the test
// installs). The platform is sd::TestPlatform's recording doubles; the engine starts with no
// systems, so each test adds the ones its components lean on. For the whole game, PlayHarness.
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"

#include <gtest/gtest.h>

#include <functional>

class SceneFixture : public ::testing::Test {
protected:
    // Builds the scene in one go (its components wake at the end) and runs its first frames.
    // Loading again (the same or another build) discards the scene; the systems stay.
    void load(std::function<void(sd::Scene&)> build, int frames = 1);
    // An empty scene, for tests that add their objects one by one.
    void loadEmpty() { load([](sd::Scene&) {}, 0); }
    sd::Scene& scene() { return *engine.scene(); }

    sd::TestPlatform platform;
    sd::Engine engine;

private:
    std::function<void(sd::Scene&)> m_build;
};
