// The boxes the clouds' images are made in hold all that the clouds draw, and not much more.
#include "art/world_art.hpp"

#include "engine/render/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Collects the output extent of everything filled.
struct ExtentRecorder final : sd::NullBackend {
    // The extent starts inside out, so the first take() replaces all four sides. A cloud that
    // draws nothing leaves x0 at 1e9 and fails the "each side touched" checks below.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool drawsAnything() const override { return true; }
    sd::Vec2 outputSize() const override { return {2000, 2000}; }
    void take(float ax, float ay, float bx, float by) {
        x0 = std::min(x0, ax);
        y0 = std::min(y0, ay);
        x1 = std::max(x1, bx);
        y1 = std::max(y1, by);
    }
    void fillRect(const sd::RectF& r, sd::Color) override { take(r.x, r.y, r.x + r.w, r.y + r.h); }
    void fillRects(const sd::PixelRect* r, int n, sd::Color) override {
        for (int i = 0; i < n; ++i) take(float(r[i].x), float(r[i].y), float(r[i].x + r[i].w), float(r[i].y + r[i].h));
    }
    // A point fills a whole pixel, so one at (3, 5) extends the box from 3 to 4 across and from 5
    // to 6 down.
    void points(const sd::PixelPoint* p, int n, sd::Color) override {
        for (int i = 0; i < n; ++i) take(float(p[i].x), float(p[i].y), float(p[i].x + 1), float(p[i].y + 1));
    }
    // Takes all n vertices and ignores the index list, so a vertex that no triangle uses would
    // still widen the extent.
    void triangles(const sd::Vertex* v, int n, const int*, int) override {
        for (int i = 0; i < n; ++i) take(v[i].position.x, v[i].position.y, v[i].position.x, v[i].position.y);
    }
};

} // namespace

TEST(WorldArt, CloudBoundsHoldWhatTheCloudsDraw) {
    struct Case {
        std::string what;
        worldart::ArtBox box;
        std::function<void(sd::Draw&)> draw;
    };
    // Five seeds by three sizes, then two dawn widths, make 17 cases. The draw lambdas capture by
    // value because they run after the loop variables are gone.
    std::vector<Case> cases;
    for (uint32_t seed : {1u, 7u, 29u, 1234567u, 0xDEADBEEFu})
        for (sd::Vec2 size : {sd::Vec2{6.5f, 2.4f}, sd::Vec2{2.9f, 1.1f}, sd::Vec2{5.5f, 2.1f}})
            cases.push_back({"cloud " + std::to_string(seed) + " " + std::to_string(size.x),
                             worldart::cloudBounds(size, seed),
                             [=](sd::Draw& d) { worldart::drawCloud(d, size, seed, sd::Color::white().withAlpha(0.6f)); }});
    for (float w : {1.5f, 3.2f})
        cases.push_back({"dawn cloud " + std::to_string(w), worldart::dawnCloudBounds(w),
                         [=](sd::Draw& d) { worldart::drawDawnCloud(d, w); }});
    constexpr float kScale = 60;
    const sd::Vec2 origin{1000.3f, 1000.6f};
    for (const Case& c : cases) {
        ExtentRecorder out;
        sd::Draw d(out);
        // The negative y scale turns world up into output up, which is why top below comes from
        // box.max.y and bottom from box.min.y.
        d.setTransform(sd::Affine::translate(origin) * sd::Affine::scale({kScale, -kScale}));
        c.draw(d);
        // Whatever Draw still holds has to reach the recorder before its extent is read.
        d.flush();
        // With box.min.x = -3, left is 1000.3 - 180 = 820.3, and the leftmost thing drawn must
        // then lie between 818.8 and 822.3.
        const float left = origin.x + c.box.min.x * kScale, right = origin.x + c.box.max.x * kScale;
        const float top = origin.y - c.box.max.y * kScale, bottom = origin.y - c.box.min.y * kScale;
        // Soft edges reach a pixel past the outline; the images have two to spare.
        EXPECT_GE(out.x0, left - 1.5f) << c.what;
        EXPECT_LE(out.x1, right + 1.5f) << c.what;
        EXPECT_GE(out.y0, top - 1.5f) << c.what;
        EXPECT_LE(out.y1, bottom + 1.5f) << c.what;
        // Each side touched: a loose box is memory held for nothing in every image.
        EXPECT_LE(out.x0, left + 2) << c.what;
        EXPECT_GE(out.x1, right - 2) << c.what;
        EXPECT_LE(out.y0, top + 2) << c.what;
        EXPECT_GE(out.y1, bottom - 2) << c.what;
    }
}
