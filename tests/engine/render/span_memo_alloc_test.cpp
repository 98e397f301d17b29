// Shapes that sway between a few places are kept and pushed out of the span memo over and over;
// once its entries have grown to the shapes in play, that churn allocates nothing.
#include "engine/render/render_backend.hpp"
#include "engine/render/span_rasteriser.hpp"

#include "bench/alloc_counter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace sd;

namespace {
struct Counting final : NullBackend {
    long pieces = 0;
    bool drawsAnything() const override { return true; }
    Vec2 outputSize() const override { return {400, 400}; }
    void fillRects(const PixelRect*, int n, Color) override { pieces += n; }
    void points(const PixelPoint*, int n, Color) override { pieces += n; }
};

void disc(SpanRasteriser& r, Counting& out, std::vector<Vec2>& points, Vec2 centre, float radius) {
    points.clear();
    for (int i = 0; i < 48; ++i) {
        float a = float(i) * 2.0f * 3.14159265f / 48.0f;
        points.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    r.begin();
    r.addContour(points.data(), int(points.size()));
    r.fill(out, Color::white(), {0, 0, 400, 400});
}

// A frame: a few still discs, and many more swaying ones (more than the memo holds), small and
// large, each at one of a handful of places a frame apart.
void frame(SpanRasteriser& r, Counting& out, std::vector<Vec2>& points, int f) {
    for (int i = 0; i < 6; ++i) disc(r, out, points, {40.0f + 50.0f * float(i), 40.0f}, 20.0f);
    for (int i = 0; i < 40; ++i) {
        const float sway = float((f + i) % 5) * 0.37f;
        const float radius = i % 8 == 0 ? 90.0f + float(i % 3) * 20.0f : 6.0f + float(i % 7);
        disc(r, out, points, {200.0f + sway + float(i % 13), 200.0f + float(i % 11)}, radius);
    }
}
} // namespace

TEST(SpanMemo, ShapesSwayingInAndOutOfTheMemoAllocateNothingOnceWarm) {
    SpanRasteriser r;
    Counting out;
    std::vector<Vec2> points;
    points.reserve(64);
    for (int f = 0; f < 300; ++f) frame(r, out, points, f);
    const long drawnBefore = out.pieces;
    const long before = bench::allocations();
    for (int f = 300; f < 420; ++f) frame(r, out, points, f);
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_GT(out.pieces, drawnBefore); // the frames drew
}
