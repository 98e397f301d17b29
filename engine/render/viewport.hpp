#pragma once
// The letterboxed 9:16 area of the output that the game draws into, and the mapping between
// output pixels (y down) and canvas pixels (1080 x 1920, origin bottom left, y up). The aspect is
// always kept; the bars outside the area are filled with the letterbox colour.
#include "engine/core/math.hpp"
#include "engine/render/affine.hpp"

namespace sd {

constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;

struct Viewport {
    float x = 0, y = 0, w = kCanvasWidth, h = kCanvasHeight; // output pixels
    float outputWidth = kCanvasWidth, outputHeight = kCanvasHeight;

    // The largest 9:16 area centred in an output of the given size, on whole pixels.
    static Viewport fit(float outputWidth, float outputHeight);

    float scale() const { return w / kCanvasWidth; } // output pixels per canvas pixel
    Vec2 outputToCanvas(Vec2 output) const;
    Vec2 canvasToOutput(Vec2 canvas) const;
    Affine canvasToOutputAffine() const;
};

} // namespace sd
