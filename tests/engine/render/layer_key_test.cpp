// A cached layer's image stands for what it shows: art turned one way and the same art turned the
// other way must never share one.
#include "engine/render/draw.hpp"
#include "engine/render/sdl_backend.hpp"

#include <gtest/gtest.h>

using namespace sd;

namespace {
// A bobbing craft's transform: 56 pixels to the unit, y flipped, rocked by `sn`.
Affine rocked(float cs, float sn) { return {cs, sn, sn, -cs, 60, 45}; }
} // namespace

// The craft on the title rocked back and forth showed, for a fifth of a second each swing, the
// image of the opposite tilt: these pairs met on one key.
TEST(LayerKeys, ArtRockedTheOtherWayGetsItsOwnImage) {
    auto b = SdlBackend::offscreen(120, 90);
    ASSERT_TRUE(b);
    Draw d(*b);
    struct Case {
        float cs, sn;
    } cases[] = {{56.4215f, 2.3531f}, {56.4f, 2.8233f}, {56.4392f, 1.8827f}};
    for (const Case& c : cases) {
        bool drawn[3];
        int i = 0;
        for (float sn : {c.sn, -c.sn, c.sn}) {
            b->beginFrame();
            d.setTransform(rocked(c.cs, sn));
            Draw::CachedLayer layer = d.beginCachedLayer(0x7C4AF7000ull, {}, {2.1f, 1.5f});
            drawn[i++] = layer.draw;
            if (layer.draw) d.ellipse({0.3f, 0.1f}, {0.9f, 0.4f}, Color::hex(0xFFC83D));
            d.endCachedLayer(layer);
            d.flush();
            b->present();
        }
        EXPECT_TRUE(drawn[0]) << c.sn;
        EXPECT_TRUE(drawn[1]) << "the other tilt is drawn anew, " << c.sn;
        EXPECT_FALSE(drawn[2]) << "the first tilt still has its image, " << c.sn;
    }
}
