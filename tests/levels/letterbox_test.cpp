// On a tall phone and on a tablet the bars beyond the 9:16 canvas continue the picture: each bar
// next to the canvas has about the colour of the canvas's own edge there (the sky, the sea, the
// banner's band), in the title and through a play, up in the sky and down in the sea.
#include "support/screen_states.hpp"
#include "support/screenshots.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int channelGap(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

} // namespace

TEST(Letterbox, TheBarsContinueThePictureAtItsEdges) {
    // (A low flight's top edge runs through the clouds, which are not backdrops: left out.)
    for (const char* name : {"title_first_start", "ready_with_cards", "flight_high", "deep_dive", "end_x2"}) {
        std::string error;
        auto h = openScreenState(*findScreenState(name), "en", error);
        ASSERT_TRUE(h) << error;
        for (const ScreenAspect& aspect : screenAspects()) {
            if (aspect.width * 16 == aspect.height * 9) continue; // the canvas's own aspect has no bars
            SCOPED_TRACE(std::string(name) + " " + aspect.name);
            FramePicture picture(aspect.width, aspect.height);
            ASSERT_TRUE(picture.ready());
            picture.outputPixels(*h, 0, 0, 1, 1);
            FramePicture::Area c = picture.canvasArea();
            struct Edge {
                const char* where;
                int barX, barY, inX, inY, w, hgt;
            };
            std::vector<Edge> edges;
            if (c.y > 0) {
                edges.push_back({"top", c.x, c.y - 3, c.x, c.y, c.w, 3});
                edges.push_back({"bottom", c.x, c.y + c.h, c.x, c.y + c.h - 3, c.w, 3});
            } else {
                // The side bars against the canvas's upper and lower quarters.
                for (int y : {c.h / 8, c.h * 7 / 8}) {
                    edges.push_back({"left", c.x - 3, y, c.x, y, 3, 8});
                    edges.push_back({"right", c.x + c.w, y, c.x + c.w - 3, y, 3, 8});
                }
            }
            for (const Edge& e : edges) {
                uint32_t bar = meanColour(picture.outputPixels(*h, e.barX, e.barY, e.w, e.hgt));
                uint32_t inside = meanColour(picture.outputPixels(*h, e.inX, e.inY, e.w, e.hgt));
                EXPECT_LE(channelGap(bar, inside), 48) << e.where << std::hex << " bar " << bar << " picture " << inside;
            }
        }
    }
}
