/*
 * Registers a builder for each scene; the game's captures the options by value, since it runs
 * after registerScenes returns.
 */
#include "levels/scenes.hpp"

#include "levels/title_level.hpp"

#include "engine/core/core.hpp"

void registerScenes(sd::Engine& engine, const LevelOptions& options) {
    engine.registerScene(kTitleSceneIndex, "Title", [](sd::Scene& scene) { buildTitleLevel(scene); });
    engine.registerScene(kGameSceneIndex, "Game", [options](sd::Scene& scene) { buildGameLevel(scene, options); });
}
