#pragma once
// The game's two scenes by build index: 0 the title (buildTitleLevel, levels/title_level.cpp),
// 1 the game (buildGameLevel, levels/game_level.cpp). The program calls registerScenes once,
// before it loads the first scene.
#include "levels/game_level.hpp"

namespace sd { class Engine; }

inline constexpr int kTitleSceneIndex = 0;
inline constexpr int kGameSceneIndex = 1;

void registerScenes(sd::Engine& engine, const LevelOptions& options);
