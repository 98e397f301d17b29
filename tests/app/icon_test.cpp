// The program's icon: the badge on a transparent square whose soft edge keeps its colour, and the
// PNG carries that alpha as it is (a blend onto the empty target would leave the edge see-through).
#include "app/icon.hpp"
#include "support/temp_dir.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {
int alphaOf(uint32_t argb) { return int(argb >> 24); }
} // namespace

TEST(Icon, ABadgeOnATransparentSquareWithASoftEdge) {
    const int size = 64;
    std::vector<uint32_t> px = iconPixels(size);
    ASSERT_EQ(px.size(), size_t(size * size));
    auto at = [&](int x, int y) { return px[size_t(y * size + x)]; };
    EXPECT_EQ(alphaOf(at(0, 0)), 0);
    EXPECT_EQ(alphaOf(at(size - 1, 0)), 0);
    EXPECT_EQ(alphaOf(at(size / 2, size / 2)), 255);
    // Along the top row of the badge's rim some pixel is partly covered, and it is the white rim's
    // colour rather than darkened toward black.
    int partial = 0;
    for (int y = 0; y < size / 4; ++y) {
        uint32_t p = at(size / 2, y);
        int a = alphaOf(p);
        if (a > 20 && a < 235) {
            ++partial;
            EXPECT_GT(int((p >> 16) & 0xFF), 200) << "row " << y;
        }
    }
    EXPECT_GE(partial, 1);
}

TEST(Icon, ThePngHasTheSizeAskedForAndItsAlpha) {
    TempDir dir;
    const std::string path = dir.file("icon.png");
    ASSERT_TRUE(writeIcon(48, path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 48);
    EXPECT_EQ(s->h, 48);
    auto at = [s](int x, int y) { return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
    EXPECT_EQ(alphaOf(at(0, 0)), 0);
    EXPECT_EQ(alphaOf(at(24, 24)), 255);
    SDL_FreeSurface(s);
    EXPECT_FALSE(writeIcon(48, dir.file("no-such-folder/i.png")));
}
