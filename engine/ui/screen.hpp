#pragma once
// Screen: the size of the screen as the game's UI speaks of it, in canvas pixels. The canvas is
// scaled to the window, so these never change with the window.
#include "engine/render/viewport.hpp"

namespace sd {

struct Screen {
    static constexpr float width() { return kCanvasWidth; }
    static constexpr float height() { return kCanvasHeight; }
};

} // namespace sd
