#pragma once
// The game's sound table, synthesised in code: the effects (splashes, coin, backflip whoosh,
// claps of three sizes, high score, fireworks, death, button, drone hit) and three looping music
// tracks for deep water, the surface and the high sky. The clips are made once per run and shared
// by every scene's SoundMananger; each call hands out fresh records with the same clips. Every
// clip is streamed: it holds its recipe, and its samples are made as a voice plays them.
#include "presentation/sound_mananger.hpp"

#include <array>
#include <string_view>
#include <vector>

// Every name the game plays, in table order.
inline constexpr std::array<std::string_view, 15> kGameSoundNames{
    "Music1", "Music2", "Music3", "ButtonPress", "OutOfWater", "Highscore", "Fireworks", "Backflip",
    "EnterWater", "SmallClaps", "MediumClaps", "BigClaps", "Death", "Coin", "HitDrone"};

std::vector<Sound> gameSounds();
// The same table with the clips left to be made at their first play (levels use it, so no
// scene waits for the clips at its start).
std::vector<Sound> gameSoundTable();
// Starts making the clips in the background, so a later gameSounds() finds them ready.
void prepareGameSounds();
// Every clip of the table made afresh, as the background worker makes them (for benchmarks).
std::vector<sd::ClipPtr> makeGameClips();
