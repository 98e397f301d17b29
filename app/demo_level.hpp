#pragma once
// The engine's demo scene: shows objects, routines, timed invocations and (as the engine
// grows) physics, tweens and drawing at work, and tells headless runs what happened.
#include <iosfwd>

namespace sd { class Engine; }

constexpr int kDemoSceneIndex = 9;

void registerDemoLevel(sd::Engine& engine);
void printDemoAccount(sd::Engine& engine, std::ostream& out);
