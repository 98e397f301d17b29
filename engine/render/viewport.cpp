/*
 * Fits the canvas into an output and converts points between the two, flipping y on the way.
 */
#include "engine/render/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

Viewport Viewport::fit(float outputWidth, float outputHeight) {
    Viewport v;
    v.outputWidth = outputWidth;
    v.outputHeight = outputHeight;
    if (outputWidth <= 0 || outputHeight <= 0) {
        v.w = v.h = 0;
        return v;
    }
    // The tighter side sets the scale: 1920 x 1080 gives s = 0.5625, w = 607.5 rounded to 608, h =
    // 1080, x = 656 and y = 0.
    float s = std::min(outputWidth / kCanvasWidth, outputHeight / kCanvasHeight);
    v.w = std::round(kCanvasWidth * s);
    v.h = std::round(kCanvasHeight * s);
    v.x = std::floor((outputWidth - v.w) / 2);
    v.y = std::floor((outputHeight - v.h) / 2);
    return v;
}

Vec2 Viewport::outputToCanvas(Vec2 o) const {
    // An empty area would divide by zero.
    if (w <= 0 || h <= 0) return {};
    return {(o.x - x) * kCanvasWidth / w, (y + h - o.y) * kCanvasHeight / h};
}

Vec2 Viewport::canvasToOutput(Vec2 c) const { return canvasToOutputAffine().apply(c); }

Affine Viewport::canvasToOutputAffine() const {
    float sx = w / kCanvasWidth, sy = h / kCanvasHeight;
    return {sx, 0, 0, -sy, x, y + h};
}

} // namespace sd
