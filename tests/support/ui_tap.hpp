#pragma once
// A player's tap on a UI object of a bare engine: a press on its middle, a frame, the release, a
// frame. (PlayHarness::tap does the same through the program's frame.)
#include "engine/core/core.hpp"

// False, with nothing pressed, when the object has no place on the canvas.
bool tapUi(sd::Engine& engine, const sd::SceneObject& object);
