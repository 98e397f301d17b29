// The world's drawing: camera mapping, shapes in sorting order, cached gradients, texts and
// layers, culling, the headless screenshot and the null back end.
#include "render_fixture.hpp"

#include "engine/render/font_library.hpp"
#include "engine/render/text_cache.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace sd;
using namespace sdtest;

namespace {

SpriteRenderer* addSprite(Scene& s, const char* name, Vec3 at, SpriteShape shape, Vec2 size, Color color, int order = 0) {
    auto* o = s.createObject(name);
    o->transform().setPosition(at);
    auto* sprite = o->addComponent<SpriteRenderer>();
    sprite->shape = shape;
    sprite->size = size;
    sprite->setColor(color);
    sprite->setSortingOrder(order);
    return sprite;
}

const Color kRed = Color::hex(0xFF0000), kGold = Color::hex(0xFFC83D), kSea = Color::hex(0x1C8CB8);

} // namespace

TEST(Viewport, FitsTheCanvasWithTheAspectKeptAndMapsBothWays) {
    struct Case {
        float w, h;
        Viewport expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1000, 960, {230, 0, 540, 960}}, // bars left and right
        {540, 1200, {0, 120, 540, 960}}, // bars top and bottom
    };
    for (const Case& c : cases) {
        Viewport v = Viewport::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.h, c.expected.h) << c.w << "x" << c.h;
        // Output top-left of the area is the canvas's top-left corner (0, 1920).
        Vec2 topLeft = v.outputToCanvas({v.x, v.y});
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, kCanvasHeight, 1e-3);
        Vec2 back = v.canvasToOutput({270, 480});
        Vec2 again = v.outputToCanvas(back);
        EXPECT_NEAR(again.x, 270, 1e-3);
        EXPECT_NEAR(again.y, 480, 1e-3);
    }
}

TEST_F(RenderFixture, CameraShowsTwiceItsSizeInHeightAroundItsPosition) {
    Camera* cam = nullptr;
    load([&](Scene& s) { cam = addCamera(s); });
    cam->transform().setPosition({10, 150, -10});
    cam->setOrthographicSize(8.5f);
    EXPECT_FLOAT_EQ(cam->visibleHeight(), 17);
    Vec2 centre = cam->worldToScreen({10, 150, 0});
    EXPECT_FLOAT_EQ(centre.x, 540);
    EXPECT_FLOAT_EQ(centre.y, 960);
    Vec2 top = cam->worldToScreen({10, 158.5f, 0});
    EXPECT_NEAR(top.y, 1920, 1e-3); // altitude up is screen up
    Vec3 w = cam->screenToWorld({1080, 0});
    EXPECT_NEAR(w.x, 10 + cam->visibleWidth() / 2, 1e-4);
    EXPECT_NEAR(w.y, 150 - 8.5f, 1e-4);
    EXPECT_EQ(Camera::main(), cam);
}

TEST_F(RenderFixture, SpritesDrawInSortingOrderOverTheCameraBackground) {
    load([](Scene& s) {
        addCamera(s);
        // Declared top first: sorting order, not creation, decides.
        addSprite(s, "top", {0, 0, 0}, SpriteShape::Circle, {2, 2}, kRed, 5);
        addSprite(s, "under", {0, 0, 0}, SpriteShape::Rect, {4, 4}, kGold, 1);
        addSprite(s, "off", {0, 0, 0}, SpriteShape::RoundedRect, {4, 4}, kSea, 1)->setEnabled(false);
    });
    engine.frame();
    EXPECT_TRUE(at(135, 240).near(kRed));         // centre: the circle
    EXPECT_TRUE(at(135 + 72, 240).near(kGold));   // 1.5 units right: only the square
    EXPECT_TRUE(at(5, 5).near(Color::hex(0x102030))); // background
}

TEST_F(RenderFixture, RadialWorldShapesAndPolygonsLandWhereTheirTransformPutsThem) {
    load([](Scene& s) {
        addCamera(s);
        auto* tri = addSprite(s, "tri", {-1, 2, 0}, SpriteShape::Polygon, {1, 1}, kGold);
        tri->points = {{-1, -1}, {1, -1}, {0, 1}};
        auto* custom = addSprite(s, "custom", {1, -2, 0}, SpriteShape::Custom, {2, 2}, Color::white());
        custom->art = [](Draw& d, Vec2) { d.ring({}, 1, 0.5f, kRed); };
        custom->transform().setLocalScale({0.5f, 0.5f, 1});
    });
    engine.frame();
    // Triangle centre at world (-1, 1.8): output (135 - 48, 240 - 86).
    EXPECT_TRUE(at(135 - 48, 240 - 86).near(kGold));
    EXPECT_FALSE(at(135 - 48 + 40, 240 - 96 - 40).near(kGold)); // outside its slanted side
    // Ring of radius 0.5 after scaling: red at 0.37 units from its centre, background at the centre.
    EXPECT_TRUE(at(135 + 48 + 18, 240 + 96).near(kRed));
    EXPECT_TRUE(at(135 + 48, 240 + 96).near(Color::hex(0x102030)));
}

// Shapes whose middle lies beyond the view but whose turned or long outline reaches into it
// still show their part (the quick test of whether a shape can show at all must not drop them).
TEST_F(RenderFixture, ShapesReachingIntoTheViewFromBeyondItShowTheirPart) {
    struct Case {
        const char* what;
        Vec3 at;
        float turn;
        std::function<void(Draw&)> art;
        int x, y; // an output pixel the shape covers
    };
    const std::vector<Case> cases = {
        {"a long ellipse turned upright, above", {0, 7, 0}, 90, [](Draw& d) { d.ellipse({}, {3, 0.2f}, kGold); }, 135, 20},
        {"a ring beside the view", {-5.5f, 0, 0}, 0, [](Draw& d) { d.ring({}, 3.2f, 2.6f, kGold); }, 10, 240},
        {"a turned line from below", {0, -9, 0}, 90, [](Draw& d) { d.line({0, 0.05f}, {4.5f, -0.05f}, 0.4f, kGold); }, 135, 470},
        {"a slanted dash from the right", {6, 0, 0}, 0, [](Draw& d) { d.line({0, 0}, {-3.5f, 0.3f}, 0.3f, kGold); }, 262, 226},
        {"a line below the view, its width reaching in", {0, -5.15f, 0}, 0,
         [](Draw& d) { d.line({-2, 0.03f}, {2, -0.03f}, 0.6f, kGold); }, 135, 477},
        {"a pie beyond the left edge", {-4, 2, 0}, 0, [](Draw& d) { d.pie({}, 1.5f, -45, 90, kGold); }, 5, 144},
    };
    for (const Case& c : cases) {
        Engine e;
        auto backend = SdlBackend::offscreen(kWidth, kHeight);
        ASSERT_TRUE(backend);
        auto* system = e.addSystem<RenderSystem>(std::move(backend));
        e.registerScene(0, "test", [&c](Scene& s) {
            addCamera(s);
            auto* art = addSprite(s, "art", c.at, SpriteShape::Custom, {20, 20}, Color::white());
            art->transform().setEulerZ(c.turn);
            art->art = [&c](Draw& d, Vec2) { c.art(d); };
        });
        e.loadSceneImmediately(0);
        e.frame();
        Pixel p = readPixel(*system, c.x, c.y);
        EXPECT_TRUE(p.near(kGold)) << c.what << ": " << p.r << " " << p.g << " " << p.b;
    }
}

TEST_F(RenderFixture, OffViewRenderersAreSkipped) {
    load([](Scene& s) {
        addCamera(s);
        addSprite(s, "seen", {0, 0, 0}, SpriteShape::Rect, {1, 1}, kGold);
        addSprite(s, "far above", {0, 300, 0}, SpriteShape::Rect, {1, 1}, kGold);
        addSprite(s, "far right", {40, 0, 0}, SpriteShape::Circle, {1, 1}, kGold);
        s.createObject("label")->addComponent<WorldText>("150", 1.0f)->transform().setPosition({0, 4, 0});
    });
    engine.frame();
    EXPECT_EQ(rs->lastDrawnRenderers(), 2);
}

// A backdrop under a later opaque band is drawn only above and below it; a cover drawn before
// it cuts nothing, and what follows draws across the whole view again.
TEST_F(RenderFixture, RowsALaterOpaqueBandCoversAreLeftOutOfAnEarlierBackdrop) {
    std::vector<RectF> clips;
    load([&](Scene& s) {
        addCamera(s);
        addSprite(s, "earlier cover", {0, 3, 0}, SpriteShape::Rect, {20, 2}, kSea, -20);
        auto* sky = addSprite(s, "sky", {0, 0, 0}, SpriteShape::Custom, {20, 10}, Color::white(), -10);
        sky->shapesOnly = true;
        sky->art = [&clips](Draw& d, Vec2 size) {
            clips.push_back(d.clip());
            d.rect({}, size, kGold);
        };
        addSprite(s, "sea", {0, 0, 0}, SpriteShape::Rect, {20, 2}, kSea, 0); // rows 192 to 288
        addSprite(s, "mast", {0, 0, 0}, SpriteShape::Rect, {0.5f, 10}, kRed, 5);
    });
    engine.frame();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].y, 0);
    EXPECT_EQ(clips[0].h, 192);
    EXPECT_EQ(clips[1].y, 288);
    EXPECT_EQ(clips[1].h, kHeight - 288);
    EXPECT_TRUE(at(20, 100).near(kGold)); // over the earlier cover
    EXPECT_TRUE(at(20, 240).near(kSea));
    EXPECT_TRUE(at(20, 400).near(kGold));
    EXPECT_TRUE(at(135, 240).near(kRed));
    EXPECT_TRUE(at(135, 3).near(kRed));
}

TEST_F(RenderFixture, GradientsAreOneCachedImageAcrossFramesAndFollowTheirStops) {
    load([](Scene& s) {
        addCamera(s);
        auto* sky = addSprite(s, "sky", {0, 0, 0}, SpriteShape::VerticalGradient, {20, 10}, Color::white(), -10);
        sky->gradient = {{0, Color::hex(0x3557C9)}, {1, Color::hex(0x9FE3FF)}};
    });
    engine.runFrames(10);
    EXPECT_EQ(rs->backend().stats().gradientImagesCreated, 1);
    EXPECT_EQ(rs->backend().stats().triangles, 0); // copied, not drawn as triangles
    EXPECT_TRUE(at(135, 1).near(Color::hex(0x3557C9), 6));
    EXPECT_TRUE(at(135, kHeight - 2).near(Color::hex(0x9FE3FF), 6));
    Pixel mid = at(135, 240);
    EXPECT_NEAR(mid.r, (0x35 + 0x9F) / 2, 6);
}

TEST_F(RenderFixture, CachedSpritesDrawIntoALayerOnceUntilChanged) {
    SpriteRenderer* clouds = nullptr;
    int draws = 0;
    load([&](Scene& s) {
        addCamera(s);
        clouds = addSprite(s, "clouds", {0, 0, 0}, SpriteShape::Custom, {4, 2}, Color::white());
        clouds->cached = true;
        clouds->art = [&draws](Draw& d, Vec2) {
            ++draws;
            d.circle({-1, 0}, 0.8f, Color::white());
            d.circle({1, 0}, 0.8f, Color::white());
        };
    });
    engine.runFrames(5);
    clouds->transform().setPosition({0.5f, 0.5f, 0}); // moving keeps the image
    engine.runFrames(5);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(at(135 + 24 - 48, 240 - 24).near(Color::white()));
    clouds->markChanged();
    engine.frame();
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(rs->backend().stats().layerImagesCreated, 2);
}

// A sprite drifting by fractions of a pixel (waves under a following camera) spans one pixel more
// or less from frame to frame: its image must hold all the same, drawn once.
TEST_F(RenderFixture, ACachedSpriteDriftingBetweenPixelsIsDrawnOnce) {
    SpriteRenderer* wave = nullptr;
    int draws = 0;
    load([&](Scene& s) {
        addCamera(s);
        wave = addSprite(s, "wave", {0, 0, 0}, SpriteShape::Custom, {4.1f, 1.3f}, Color::white());
        wave->cached = true;
        wave->art = [&draws](Draw& d, Vec2 size) {
            ++draws;
            d.rect({}, size, Color::white());
        };
    });
    for (int i = 0; i < 24; ++i) {
        wave->transform().setPosition({float(i) * 0.013f, float(i) * -0.009f, 0});
        engine.frame();
    }
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(rs->backend().stats().layerImagesCreated, 1);
    EXPECT_TRUE(at(135 + 8, 240 - 6).near(Color::white()));
}

TEST_F(RenderFixture, ATranslucentCachedSpriteIsEvenWhereItsShapesOverlap) {
    load([](Scene& s) {
        addCamera(s, Color::black());
        auto* cloud = addSprite(s, "cloud", {0, 0, 0}, SpriteShape::Custom, {4, 2}, Color::white().withAlpha(0.5f));
        cloud->cached = true;
        cloud->art = [](Draw& d, Vec2) {
            d.circle({-0.5f, 0}, 1, Color::white());
            d.circle({0.5f, 0}, 1, Color::white());
        };
    });
    engine.runFrames(2);
    Pixel overlap = at(135, 240), single = at(135 - 60, 240);
    EXPECT_NEAR(overlap.r, 128, 6);
    EXPECT_NEAR(single.r, overlap.r, 3);
}

TEST_F(RenderFixture, AnOutlinedTextShowsItsInkAndItsOutline) {
    load([](Scene& s) {
        addCamera(s, Color::hex(0x808080));
        auto* t = s.createObject("label")->addComponent<WorldText>("HHHH", 1.2f);
        t->style.bold = true;
        t->style.outline = 0.12f;
        t->style.outlineColor = Color::black();
    });
    engine.frame();
    int white = 0, black = 0;
    for (int y = 220; y < 260; ++y)
        for (int x = 60; x < 210; ++x) {
            Pixel p = at(x, y);
            white += p.r > 230 ? 1 : 0;
            black += p.r < 25 ? 1 : 0;
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(black, 50);
}

// Shrink-to-fit texts are measured every frame; a measure must not cost an image of its own.
TEST_F(RenderFixture, ATextIsMeasuredWithoutAnImageAndAsLargeAsTheImageItWouldGet) {
    load([](Scene& s) { addCamera(s); });
    RenderBackend& b = rs->backend();
    const struct {
        const char* text;
        int wrapWidth, outline;
    } cases[] = {{"150 m", 0, 0}, {"TAP TO PLAY", 0, 3}, {"a longer line that has to wrap", 120, 0}, {"two\nlines", 0, 2}};
    for (const auto& c : cases) {
        TextRequest r;
        r.text = c.text;
        r.pixelSize = 40;
        r.wrapWidth = c.wrapWidth;
        r.outline = c.outline;
        r.outlineRgb = 0xFF000000u;
        long images = b.stats().textImagesCreated;
        int w = 0, h = 0;
        ASSERT_TRUE(b.measureText(r, w, h)) << c.text;
        EXPECT_EQ(b.stats().textImagesCreated, images) << c.text;
        Image img = b.textImage(r);
        EXPECT_EQ(img.width, w + 2 * c.outline) << c.text;
        EXPECT_EQ(img.height, h + 2 * c.outline) << c.text;
    }
    TextRequest empty;
    int w = 0, h = 0;
    EXPECT_FALSE(b.measureText(empty, w, h));
}

// Outline, shadow and glyphs are laid over one another on a transparent image; where they are
// all one colour, no pixel may come out darker than that colour (coverage belongs in alpha).
TEST_F(RenderFixture, AComposedTextKeepsItsColourAtTranslucentEdges) {
    TextCache cache(FontLibrary::shared());
    TextRequest r;
    r.text = "Splash";
    r.pixelSize = 48;
    r.bold = true;
    r.rgb = r.outlineRgb = r.shadowRgb = 0xFFFF0000u;
    r.outline = 3;
    r.shadowY = 4;
    TextCache::Entry* e = cache.find(r, 1);
    ASSERT_NE(e, nullptr);
    SDL_Surface* s = e->surface;
    ASSERT_EQ(SDL_LockSurface(s), 0);
    int seen = 0, translucent = 0, darkened = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
            if ((p >> 24) == 0) continue;
            ++seen;
            translucent += (p >> 24) < 255 ? 1 : 0;
            darkened += ((p >> 16) & 255) < 254 || ((p >> 8) & 255) > 1 || (p & 255) > 1 ? 1 : 0;
        }
    SDL_UnlockSurface(s);
    EXPECT_GT(seen, 500);
    EXPECT_GT(translucent, 50) << "the edges are soft";
    EXPECT_EQ(darkened, 0);
}

namespace {
std::vector<Uint32> pixelsOf(SDL_Surface* s) {
    std::vector<Uint32> out;
    if (SDL_LockSurface(s) != 0) return out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_UnlockSurface(s);
    return out;
}
TextRequest label(const std::string& text) {
    TextRequest r;
    r.text = text;
    r.pixelSize = 32;
    r.outline = 2;
    r.outlineRgb = 0xFF102030u;
    return r;
}
} // namespace

// A translucent text over a shadow of another colour is straight-alpha "over", rounded: each
// pixel as the sum worked in real numbers, within one step, from the plain text's coverage.
TEST_F(RenderFixture, AShadowedTextIsItsGlyphsLaidOverTheirShadow) {
    TextCache cache(FontLibrary::shared());
    TextRequest plain;
    plain.text = "Gold 1234";
    plain.pixelSize = 40;
    plain.bold = true;
    plain.rgb = 0xFFFFFFFFu;
    TextRequest r = plain;
    r.rgb = 0xC0FF8020u;
    r.shadowX = 3;
    r.shadowY = 2;
    r.shadowRgb = 0x9020A0F0u;
    TextCache::Entry* glyphs = cache.find(plain, 1);
    ASSERT_NE(glyphs, nullptr);
    const std::vector<Uint32> coverage = pixelsOf(glyphs->surface);
    const int w = glyphs->width, h = glyphs->height;
    TextCache::Entry* e = cache.find(r, 1);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->width, w + 3);
    ASSERT_EQ(e->height, h + 2);
    const std::vector<Uint32> got = pixelsOf(e->surface);
    auto cov = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : double(coverage[size_t(y * w + x)] >> 24) / 255; };
    auto channel = [](Uint32 c, int shift) { return double((c >> shift) & 255); };
    int blended = 0, off = 0;
    for (int y = 0; y < e->height; ++y)
        for (int x = 0; x < e->width; ++x) {
            const double below = cov(x - 3, y - 2) * double(r.shadowRgb >> 24) / 255;
            const double above = cov(x, y) * double(r.rgb >> 24) / 255;
            const double a = above + below * (1 - above);
            const Uint32 p = got[size_t(y * e->width + x)];
            bool wrong = std::fabs(double(p >> 24) - a * 255) > 1.01;
            if (a > 0.05) {
                for (int shift : {16, 8, 0}) {
                    double want = (channel(r.rgb, shift) * above + channel(r.shadowRgb, shift) * below * (1 - above)) / a;
                    wrong = wrong || std::fabs(channel(p, shift) - want) > 1.51;
                }
            }
            blended += above > 0 && below > 0 ? 1 : 0;
            off += wrong ? 1 : 0;
        }
    EXPECT_GT(blended, 200) << "the glyphs and their shadow overlap";
    EXPECT_EQ(off, 0);
}

// Past its budget the cache frees the entry drawn longest ago, not the one drawn just now or
// one drawn recently; a freed text asked for again comes back with the same pixels.
TEST_F(RenderFixture, TextCacheOverBudgetEvictsTheLeastRecentlyDrawnAndRedrawsItTheSame) {
    // The same letters in turn: four images of about one size, of which three fit.
    const std::string w = "WXYZ", b = "XYZW", c = "YZWX", d = "ZWXY";
    size_t most = 0, least = SIZE_MAX;
    for (const std::string& text : {w, b, c, d}) {
        TextCache probe(FontLibrary::shared());
        ASSERT_NE(probe.find(label(text), 1), nullptr);
        most = std::max(most, probe.bytes());
        least = std::min(least, probe.bytes());
    }
    const size_t budget = 3 * most + least / 2;
    ASSERT_GT(4 * least, budget);
    TextCache cache(FontLibrary::shared(), budget);
    ASSERT_NE(cache.find(label(w), 1), nullptr);
    TextCache::Entry* drawn = cache.find(label(b), 2);
    ASSERT_NE(drawn, nullptr);
    const std::vector<Uint32> before = pixelsOf(drawn->surface);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(cache.find(label(c), 3), nullptr);
    ASSERT_NE(cache.find(label(w), 10), nullptr); // drawn again: now the newest of the three
    EXPECT_EQ(cache.created(), 3);
    ASSERT_NE(cache.find(label(d), 11), nullptr);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_LE(cache.bytes(), cache.budget());
    ASSERT_NE(cache.find(label(w), 12), nullptr);
    ASSERT_NE(cache.find(label(c), 12), nullptr);
    EXPECT_EQ(cache.created(), 4) << "the recently drawn texts stayed";
    TextCache::Entry* again = cache.find(label(b), 13);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache.created(), 5) << "the oldest text was the one freed";
    EXPECT_EQ(pixelsOf(again->surface), before);
}

// With no room at all, a text drawn every frame beside a new one each frame (a running timer)
// is rendered once, and the cache still holds only the last two frames' texts.
TEST_F(RenderFixture, TextCacheNeverEvictsATextDrawnEveryFrame) {
    TextCache cache(FontLibrary::shared(), 0);
    for (uint64_t frame = 1; frame <= 200; ++frame) {
        // The new text first: it must not push out the one drawn last frame and not yet this one.
        ASSERT_NE(cache.find(label(std::to_string(frame)), frame), nullptr);
        ASSERT_NE(cache.find(label("SCORE"), frame), nullptr);
        ASSERT_LE(cache.size(), 3u) << frame;
    }
    EXPECT_EQ(cache.created(), 201);
    cache.sweep(201, 120);
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(RenderFixture, SameTextTwiceIsOneTextureUntilItsTextSizeOrColourChanges) {
    WorldText* label = nullptr;
    load([&](Scene& s) {
        addCamera(s);
        label = s.createObject("label")->addComponent<WorldText>("150 m", 1.0f);
        s.createObject("twin")->addComponent<WorldText>("150 m", 1.0f)->transform().setPosition({0, 2, 0});
    });
    engine.runFrames(3);
    const RenderStats& stats = rs->backend().stats();
    EXPECT_EQ(stats.textImagesCreated, 1);
    label->setColor(Color::white().withAlpha(0.5f)); // opacity is part of the image
    engine.runFrames(2);
    EXPECT_EQ(stats.textImagesCreated, 2);
    label->setColor(Color::white().withAlpha(0.501f)); // the same step of 1/64
    engine.frame();
    label->setColor(Color::white());
    engine.frame();
    EXPECT_EQ(stats.textImagesCreated, 2);
    label->setText("151 m");
    engine.frame();
    EXPECT_EQ(stats.textImagesCreated, 3);
    label->style.size = 2.0f;
    engine.frame();
    EXPECT_EQ(stats.textImagesCreated, 4);
    label->setColor(Color::hex(0xFFC83D));
    engine.runFrames(2);
    EXPECT_EQ(stats.textImagesCreated, 5);
}

TEST_F(RenderFixture, UnusedTextTexturesAreFreedAfterAWhile) {
    WorldText* timer = nullptr;
    load([&](Scene& s) {
        addCamera(s);
        timer = s.createObject("timer")->addComponent<WorldText>("0", 1.0f);
    });
    for (int i = 0; i < 400; ++i) {
        timer->setText(std::to_string(i));
        engine.frame();
    }
    auto* sdl = dynamic_cast<SdlBackend*>(&rs->backend());
    EXPECT_LE(sdl->cachedTexts(), size_t(SdlBackend::kIdleFrames + 40));
    EXPECT_EQ(rs->backend().stats().textImagesCreated, 400);
}

TEST_F(RenderFixture, WorldTextDrawsReadableInkOnItsObject) {
    load([](Scene& s) {
        addCamera(s, Color::black());
        auto* t = s.createObject("label")->addComponent<WorldText>("MMMM", 1.0f);
        t->style.bold = true;
    });
    engine.frame();
    int lit = 0;
    for (int x = 90; x < 180; ++x) lit += at(x, 240).r > 128 ? 1 : 0;
    EXPECT_GT(lit, 10);
    EXPECT_LT(at(135, 200).r, 20); // nothing a unit above it
}

TEST_F(RenderFixture, HeadlessScreenshotIsAPngOfTheOutputWithSeveralColours) {
    load([](Scene& s) {
        addCamera(s, kSea);
        addSprite(s, "coin", {0, 0, 0}, SpriteShape::Circle, {2, 2}, kGold);
        s.createObject("label")->addComponent<WorldText>("Splashdown", 0.8f)->transform().setPosition({0, 3, 0});
    });
    engine.runFrames(2);
    std::string path = tempPath("shot.png");
    ASSERT_TRUE(rs->saveScreenshot(path));
    SDL_Surface* img = IMG_Load(path.c_str());
    ASSERT_NE(img, nullptr) << IMG_GetError();
    EXPECT_EQ(img->w, kWidth);
    EXPECT_EQ(img->h, kHeight);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
    std::set<Uint32> colours;
    for (int y = 0; y < argb->h; y += 4)
        for (int x = 0; x < argb->w; x += 4)
            colours.insert(static_cast<Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x]);
    EXPECT_GT(colours.size(), 3u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(img);
}

TEST(NullRenderer, DrawsNothingRefusesScreenshotsAndStillSteps) {
    Engine engine;
    auto* rs = engine.addSystem<RenderSystem>();
    ParticleEmitter* bubbles = nullptr;
    engine.registerScene(0, "t", [&](Scene& s) {
        s.createObject("cam")->addComponent<Camera>();
        bubbles = s.createObject("bubbles")->addComponent<ParticleEmitter>();
        bubbles->settings.emissionRate = 30;
        bubbles->settings.lifetimeMin = bubbles->settings.lifetimeMax = 10;
    });
    engine.loadSceneImmediately(0);
    engine.runFrames(60);
    EXPECT_FALSE(rs->drawsAnything());
    EXPECT_NEAR(bubbles->particleCount(), 30, 1);
    LogCapture log;
    EXPECT_FALSE(rs->saveScreenshot(tempPath("none.png")));
    EXPECT_EQ(log.count("no screenshot"), 1);
}

// ---- the span memo and the copies that stand in for the renderer's own ----

namespace {

// Keeps what the rasteriser hands over, in order.
struct SpanRecorder final : NullBackend {
    struct Piece {
        int x, y, w, h;
        float alpha;
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> pieces;
    bool drawsAnything() const override { return true; }
    Vec2 outputSize() const override { return {200, 200}; }
    void fillRects(const PixelRect* r, int n, Color c) override {
        for (int i = 0; i < n; ++i) pieces.push_back({r[i].x, r[i].y, r[i].w, r[i].h, c.a});
    }
    void points(const PixelPoint* p, int n, Color c) override {
        for (int i = 0; i < n; ++i) pieces.push_back({p[i].x, p[i].y, 1, 1, c.a});
    }
};

std::vector<SpanRecorder::Piece> spans(SpanRasteriser& r, Vec2 centre, float radius, const RectF& clip) {
    std::vector<Vec2> disc;
    for (int i = 0; i < 40; ++i) {
        float a = float(i) * 2.0f * kPi / 40.0f;
        disc.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    SpanRecorder out;
    r.begin();
    r.addContour(disc.data(), int(disc.size()));
    r.fill(out, Color::white().withAlpha(0.8f), clip);
    return out.pieces;
}

std::vector<Uint32> pixelsOf(SdlBackend& b, int w, int h) {
    std::vector<Uint32> px(size_t(w) * size_t(h));
    SDL_RenderReadPixels(b.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px;
}

// Stripes of many colours, so that every blend step shows.
void stripes(SdlBackend& b, int w, int h) {
    for (int x = 0; x < w; x += 3)
        b.fillRect({float(x), 0, 3, float(h)}, Color{float(x % 17) / 16.0f, float(x % 7) / 6.0f, float(x % 11) / 10.0f, 1});
}

} // namespace

// A shape drawn again the same way gets its spans from the memo; anything that differs by a
// quarter of a pixel, another clip, or a shape pushed out by many others gets fresh ones.
TEST(SpanMemo, RepeatedShapesGetTheSpansAFreshRasteriserWouldGive) {
    const RectF all{0, 0, 200, 200}, half{0, 0, 200, 100};
    struct Case {
        const char* what;
        Vec2 centre;
        float radius;
        RectF clip;
    } cases[] = {{"the same disc", {60.3f, 70.6f}, 31.7f, all},
                 {"moved a quarter pixel", {60.55f, 70.6f}, 31.7f, all},
                 {"another clip", {60.3f, 70.6f}, 31.7f, half},
                 {"a little larger", {60.3f, 70.6f}, 31.9f, all}};
    SpanRasteriser memoised;
    for (int round = 0; round < 3; ++round) // seen, kept, then taken from the memo
        for (const Case& c : cases) {
            SpanRasteriser fresh;
            EXPECT_EQ(spans(memoised, c.centre, c.radius, c.clip), spans(fresh, c.centre, c.radius, c.clip))
                << c.what << ", round " << round;
        }
    auto first = spans(memoised, cases[0].centre, cases[0].radius, all);
    for (int i = 0; i < 200; ++i) spans(memoised, {float(i), 50}, 10, all), spans(memoised, {float(i), 50}, 10, all);
    SpanRasteriser fresh;
    EXPECT_EQ(spans(memoised, cases[0].centre, cases[0].radius, all), spans(fresh, cases[0].centre, cases[0].radius, all));
    EXPECT_FALSE(first.empty());
}

namespace {
// Exact even-odd coverage of each pixel, sampled on the rasteriser's sub-rows and clipped the way
// it clips, worked out the slow way: every edge on every sub-row of every pixel.
std::vector<double> referenceCoverage(const std::vector<std::vector<Vec2>>& contours, const RectF& clip, int size) {
    std::vector<double> cover(size_t(size) * size_t(size), 0.0);
    const double left = std::floor(clip.x), right = std::ceil(clip.x + clip.w);
    const int row0 = std::max(0, int(std::floor(clip.y))), row1 = std::min(size, int(std::ceil(clip.y + clip.h)));
    const int n = SpanRasteriser::kSubRows;
    for (int row = row0; row < row1; ++row)
        for (int s = 0; s < n; ++s) {
            float y = float(row) + (float(s) + 0.5f) / float(n);
            std::vector<double> xs;
            for (const auto& c : contours)
                for (size_t i = 0; i < c.size(); ++i) {
                    Vec2 a = c[i], b = c[(i + 1) % c.size()];
                    if (a.y == b.y) continue;
                    if (a.y > b.y) std::swap(a, b);
                    if (y >= a.y && y < b.y) xs.push_back(a.x + (y - a.y) * ((b.x - a.x) / (b.y - a.y)));
                }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                double xa = std::clamp(xs[i], left, right), xb = std::clamp(xs[i + 1], left, right);
                for (int x = std::max(0, int(std::floor(xa))); x < std::min(size, int(std::ceil(xb))); ++x)
                    cover[size_t(row) * size_t(size) + size_t(x)] += (std::min(double(x + 1), xb) - std::max(double(x), xa)) / n;
            }
        }
    return cover;
}
std::vector<Vec2> ellipse(Vec2 centre, Vec2 radii, int points, float turn = 0) {
    std::vector<Vec2> out;
    for (int i = 0; i < points; ++i) {
        float a = turn + float(i) * 2.0f * kPi / float(points);
        out.push_back(centre + Vec2{std::cos(a) * radii.x, std::sin(a) * radii.y});
    }
    return out;
}
} // namespace

// Every pixel a fill hands over carries its exact coverage to within one soft level, no pixel
// comes twice, and none that should show is missing: on the quick path for discs and rings, the
// general one for concave, crossing and many-edged shapes, and where the clip cuts them.
TEST(SpanRasteriser, EachPixelGetsItsExactCoverageToWithinOneLevel) {
    constexpr int kSize = 200;
    const RectF all{0, 0, kSize, kSize}, cut{20.5f, 30.25f, 90.5f, 60.5f};
    std::vector<Vec2> star;
    for (int i = 0; i < 14; ++i) star.push_back(Vec2{100.3f, 90.7f} + Vec2{std::cos(float(i) * kPi / 7), std::sin(float(i) * kPi / 7)} * (i % 2 ? 25.0f : 70.0f));
    struct Case {
        const char* what;
        std::vector<std::vector<Vec2>> contours;
        RectF clip;
        int atLeast = 50; // pixels shown
    } cases[] = {
        {"a disc", {ellipse({60.3f, 70.6f}, {31.7f, 31.7f}, 40)}, all},
        {"a disc the clip cuts", {ellipse({60.3f, 70.6f}, {31.7f, 31.7f}, 40)}, cut},
        {"a flat cloud puff", {ellipse({90.45f, 40.2f}, {60.3f, 9.6f}, 48, 0.1f)}, all},
        {"a ring", {ellipse({100.2f, 100.6f}, {50.3f, 50.3f}, 64), ellipse({100.2f, 100.6f}, {30.1f, 30.1f}, 64)}, all},
        {"a ring the clip cuts", {ellipse({100.2f, 100.6f}, {50.3f, 50.3f}, 64), ellipse({100.2f, 100.6f}, {30.1f, 30.1f}, 64)}, cut},
        {"a star, many crossings a row", {star}, all},
        {"a star the clip cuts", {star}, cut},
        {"a bow tie", {{{10.2f, 10.1f}, {150.7f, 120.4f}, {150.2f, 10.6f}, {10.9f, 120.3f}}}, all},
        {"a sliver", {{{5.1f, 5.3f}, {190.6f, 9.2f}, {6.4f, 6.1f}}}, all},
        {"two overlapping discs (even-odd)", {ellipse({70.2f, 90.4f}, {40.1f, 40.1f}, 40), ellipse({100.7f, 95.1f}, {40.3f, 40.3f}, 40)}, all},
        {"a disc reaching a fraction of a pixel past the clip's left side", {ellipse({0.5f, 60.4f}, {20.3f, 20.3f}, 40)}, cut, 5},
        {"a disc reaching a fraction of a pixel past the clip's right side", {ellipse({130.9f, 60.4f}, {20.3f, 20.3f}, 40)}, cut, 5},
    };
    constexpr float kAlpha = 0.8f;
    for (const Case& c : cases) {
        SpanRecorder out;
        SpanRasteriser r;
        r.begin();
        for (const auto& contour : c.contours) r.addContour(contour.data(), int(contour.size()));
        r.fill(out, Color::white().withAlpha(kAlpha), c.clip);
        std::vector<double> got(size_t(kSize) * size_t(kSize), 0.0);
        std::vector<int> times(got.size(), 0);
        for (const auto& p : out.pieces)
            for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x) {
                    ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize) << c.what;
                    got[size_t(y) * kSize + size_t(x)] += p.alpha / kAlpha;
                    ++times[size_t(y) * kSize + size_t(x)];
                }
        const std::vector<double> want = referenceCoverage(c.contours, c.clip, kSize);
        int wrong = 0, twice = 0, shown = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            twice += times[i] > 1;
            shown += times[i] > 0;
            if (std::abs(got[i] - want[i]) > 0.5 / SpanRasteriser::kLevels + 1e-3) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.what;
        EXPECT_EQ(twice, 0) << c.what;
        EXPECT_GT(shown, c.atLeast) << c.what;
    }
}

// Shapes wholly outside the clip, on any side, hand nothing over.
TEST(SpanRasteriser, ShapesOutsideTheClipDrawNothing) {
    const RectF clip{20.5f, 30.25f, 90.5f, 60.5f};
    for (Vec2 centre : {Vec2{-30.2f, 60.3f}, Vec2{145.6f, 60.3f}, Vec2{60.1f, 4.2f}, Vec2{60.1f, 117.7f}, Vec2{-400, -400}}) {
        SpanRecorder out;
        SpanRasteriser r;
        auto disc = ellipse(centre, {24.9f, 24.9f}, 40);
        for (int round = 0; round < 3; ++round) { // the memo keeps shapes from their second sighting
            r.begin();
            r.addContour(disc.data(), int(disc.size()));
            r.fill(out, Color::white(), clip);
        }
        EXPECT_TRUE(out.pieces.empty()) << centre.x << ", " << centre.y;
    }
}

// Translucent fills and single pixels blend each colour byte as (source * a + destination *
// (256 - a)) >> 8 with a the opacity in 256ths, keeping the destination's alpha: checked here
// pixel by pixel over many colours, for runs of every length a vector register splits into.
TEST(SdlBackendCopies, TranslucentRunsAndPixelsBlendEveryByteExactly) {
    constexpr int w = 48, h = 40;
    auto b = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(b);
    const Color color = Color::hex(0x3A9FD8);
    for (float alpha : {0.03f, 0.31f, 0.5f, 0.82f, 0.997f}) {
        b->beginFrame();
        stripes(*b, w, h);
        const std::vector<Uint32> under = pixelsOf(*b, w, h);
        std::vector<PixelRect> runs;
        for (int len = 1; len <= 13; ++len) runs.push_back({len, 2 * len, len + 20, 1}); // every length mod 4
        runs.push_back({3, 30, 41, 5});
        std::vector<ShapePieces::Faint> faint{{{2, 38, 7, 1}, 0.6f}};
        std::vector<PixelPoint> soft{{0, 0}, {47, 39}, {5, 1}};
        ShapePieces shape;
        shape.solid = runs.data();
        shape.solidCount = int(runs.size());
        shape.faint = faint.data();
        shape.faintCount = int(faint.size());
        shape.soft[7] = soft.data();
        shape.softCount[7] = int(soft.size());
        b->fillShape(shape, color.withAlpha(alpha));
        std::vector<float> share(size_t(w * h), 0.0f);
        for (const PixelRect& r : runs)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) share[size_t(y * w + x)] = alpha;
        for (int x = 2; x < 9; ++x) share[size_t(38 * w + x)] = alpha * 0.6f;
        for (PixelPoint p : soft) share[size_t(p.y * w + p.x)] = ShapePieces::softAlpha(alpha, 7);
        const std::vector<Uint32> got = pixelsOf(*b, w, h);
        int wrong = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            Uint32 want = under[i];
            if (share[i] > 0) {
                const Uint32 a = Uint32(std::lround(share[i] * 256.0f)), src = 0xFF3A9FD8u;
                want = under[i] & 0xFF000000u;
                for (int shift : {0, 8, 16})
                    want |= ((((src >> shift) & 255) * a + ((under[i] >> shift) & 255) * (256 - a)) >> 8) << shift;
            }
            wrong += got[i] != want;
        }
        EXPECT_EQ(wrong, 0) << "opacity " << alpha;
    }
}

// Translucent gradient rows are blended in place: the pixels must be those of the renderer's
// scaled copy of the gradient's image, which is what drew them before.
TEST(SdlBackendCopies, TranslucentGradientRowsMatchTheRenderersCopyOfTheirImage) {
    constexpr int w = 96, h = 120;
    auto direct = SdlBackend::offscreen(w, h), copied = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(direct && copied);
    const GradientStop stops[] = {{0, Color::hex(0x1B2440, 0.38f)}, {0.6f, Color::hex(0xFFC83D, 0.7f)}, {1, Color::hex(0x1C8CB8, 0)}};
    const RectF dest{5, 9, 80, 100};
    direct->beginFrame();
    stripes(*direct, w, h);
    EXPECT_TRUE(direct->fillGradientRows(dest, 9, 100, stops, 3, false));
    copied->beginFrame();
    stripes(*copied, w, h);
    Image img = copied->gradientImage(stops, 3, 100);
    ASSERT_TRUE(img);
    RectF src{0, 0, 1, 100};
    copied->blit(img, &src, dest, 0, false, false, Color::white());
    EXPECT_EQ(pixelsOf(*direct, w, h), pixelsOf(*copied, w, h));
}

// A text shown slightly resized keeps its resampled image, in a buffer that takes the next sizes
// of a pop; the pixels must be those of the renderer resampling the text's image itself, frame
// after frame.
TEST(SdlBackendCopies, AResizedTextMatchesTheRenderersOwnResampledCopy) {
    constexpr int w = 440, h = 120;
    auto kept = SdlBackend::offscreen(w, h), plain = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(kept && plain);
    TextRequest r;
    r.text = "Splashdown 42";
    r.pixelSize = 30;
    r.bold = true;
    r.outline = 2;
    r.outlineRgb = 0xD91B2440;
    TextCache cache(FontLibrary::shared());
    TextCache::Entry* e = cache.find(r, 1);
    ASSERT_TRUE(e && e->surface);
    SDL_Texture* t = SDL_CreateTextureFromSurface(plain->sdlRenderer(), e->surface);
    ASSERT_TRUE(t);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ASSERT_LT(float(e->width) * 1.5f + 11, float(w));
    ASSERT_LT(float(e->height) * 1.5f + 21, float(h));
    // Grown, shrunk, its own size and a little (the renderer's own copy), past the kept buffer, back.
    for (float grow : {1.013f, 0.97f, 1.013f, 1.0f + 0.7f / float(e->width), 1.25f, 1.5f, 0.97f}) {
        const RectF dest{10.6f, 20.3f, float(e->width) * grow, float(e->height) * grow};
        kept->beginFrame();
        stripes(*kept, w, h);
        Image img = kept->textImage(r);
        ASSERT_TRUE(img);
        kept->blit(img, nullptr, dest, 0, false, false, Color::white());
        plain->beginFrame();
        stripes(*plain, w, h);
        SDL_FRect d{dest.x, dest.y, dest.w, dest.h};
        SDL_RenderCopyF(plain->sdlRenderer(), t, nullptr, &d);
        EXPECT_EQ(pixelsOf(*kept, w, h), pixelsOf(*plain, w, h)) << "grown " << grow;
    }
    SDL_DestroyTexture(t);
}

// A text that has popped in to its own size no longer needs its resampled copy: the copy goes,
// and the text then holds what a text never shown resized holds. One still shown resized keeps it.
TEST(SdlBackendCopies, AResampledTextCopyGoesOnceTheTextIsBackAtItsOwnSize) {
    constexpr int w = 300, h = 100;
    auto popped = SdlBackend::offscreen(w, h), still = SdlBackend::offscreen(w, h), plain = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(popped && still && plain);
    TextRequest r;
    r.text = "x2 460";
    r.pixelSize = 28;
    r.bold = true;
    auto frame = [&](SdlBackend& b, float scale) {
        b.beginFrame();
        Image img = b.textImage(r);
        ASSERT_TRUE(img);
        b.blit(img, nullptr, {10, 10, float(img.width) * scale, float(img.height) * scale}, 0, false, false, Color::white());
        b.present();
    };
    for (int i = 0; i < 10; ++i) {
        frame(*popped, 0.9f + 0.02f * float(i));
        frame(*still, 0.9f + 0.02f * float(i));
        frame(*plain, 1.0f);
    }
    for (int i = 0; i < 60; ++i) {
        frame(*popped, 1.0f);
        frame(*still, 1.1f);
        frame(*plain, 1.0f);
    }
    EXPECT_EQ(popped->textBytes(), plain->textBytes());
    EXPECT_GT(still->textBytes(), plain->textBytes());
}

namespace {

// A layer with every level of coverage: a triangle fading from opaque to clear over a
// translucent square.
void drawSoftLayer(SdlBackend& b, Image layer, Color color, float opacity) {
    b.beginLayer(layer);
    b.fillRect({4, 4, float(layer.width) - 8, float(layer.height) - 8}, color.withAlpha(0.45f));
    Vertex v[3];
    const Vec2 corners[3] = {{0, 0}, {float(layer.width), float(layer.height) * 0.5f}, {0, float(layer.height)}};
    const uint8_t alphas[3] = {255, 0, 128};
    for (int i = 0; i < 3; ++i) {
        v[i].position = corners[i];
        v[i].r = uint8_t(color.r * 255);
        v[i].g = uint8_t(color.g * 255);
        v[i].b = uint8_t(color.b * 255);
        v[i].a = alphas[i];
    }
    b.triangles(v, 3, nullptr, 0);
    b.endLayer(opacity);
}

// One frame over the stripes: the layer (drawn when it has to be) copied to `at`.
std::vector<Uint32> layerFrame(SdlBackend& b, int w, int h, uint64_t key, Vec2 size, Color color, Vec2 at,
                               const RectF* clip = nullptr) {
    b.beginFrame();
    stripes(b, w, h);
    bool redraw = false;
    Image layer = b.layerImage(key, int(size.x), int(size.y), redraw);
    if (!layer) return {};
    if (redraw) drawSoftLayer(b, layer, color, 0.8f);
    b.setClip(clip);
    b.blit(layer, nullptr, {at.x, at.y, size.x, size.y}, 0, false, false, Color::white());
    b.setClip(nullptr);
    std::vector<Uint32> px = pixelsOf(b, w, h);
    b.present();
    return px;
}

} // namespace

// A layer just drawn is blended without being run-length encoded first; the pixels must be those
// of SDL's copy of the encoded image, which a layer left the same for a while still gets.
TEST(SdlBackendCopies, AFreshLayerBlendsLikeItsEncodedCopy) {
    constexpr int w = 120, h = 90;
    const RectF clip{10, 8, 70, 60};
    struct Case {
        const char* what;
        Vec2 at;
        const RectF* clip;
        Vec2 size = {64, 48};
    } cases[] = {{"inside", {20, 15}, nullptr}, {"off the left and top", {-25, -12}, nullptr},
                 {"off the right and bottom", {85, 60}, nullptr}, {"clipped", {30, 25}, &clip},
                 {"big, after a smaller image of the same layer", {20, 15}, nullptr, {80, 60}}};
    for (const Case& c : cases) {
        auto b = SdlBackend::offscreen(w, h);
        ASSERT_TRUE(b);
        const bool big = c.size.x * c.size.y >= 64 * 64;
        if (big) layerFrame(*b, w, h, 7, c.size - Vec2{1, 1}, Color::hex(0xFFC83D), c.at, c.clip);
        const std::vector<Uint32> fresh = layerFrame(*b, w, h, 7, c.size, Color::hex(0xFFC83D), c.at, c.clip);
        ASSERT_FALSE(fresh.empty()) << c.what;
        std::vector<Uint32> settled;
        for (int frame = 0; frame < 100; ++frame) settled = layerFrame(*b, w, h, 7, c.size, Color::hex(0xFFC83D), c.at, c.clip);
        EXPECT_EQ(b->stats().layerImagesCreated, big ? 2 : 1) << c.what;
        EXPECT_EQ(fresh, settled) << c.what;
        b->beginFrame();
        stripes(*b, w, h);
        const std::vector<Uint32> bare = pixelsOf(*b, w, h);
        size_t covered = 0;
        for (size_t i = 0; i < bare.size(); ++i) covered += bare[i] != fresh[i];
        EXPECT_GT(covered, 400u) << c.what;
    }
}

// A text new this frame is blended unencoded; after a few frames its image is encoded. Both
// must show the pixels of SDL's copy of the encoded image, whole, off the edges and clipped.
TEST(SdlBackendCopies, AFreshTextBlendsLikeItsEncodedCopy) {
    constexpr int w = 160, h = 90;
    const RectF clip{10, 8, 90, 60};
    const std::string text = "12.34";
    TextRequest r;
    r.text = text;
    r.pixelSize = 36;
    r.bold = true;
    r.rgb = 0xF0FFFFFFu;
    r.outline = 2;
    r.outlineRgb = 0xD71A2A40u;
    r.shadowY = 2;
    r.shadowRgb = 0xD71A2A40u;
    struct Case {
        const char* what;
        Vec2 at;
        const RectF* clip;
    } cases[] = {{"inside", {20, 15}, nullptr}, {"off the left and top", {-25, -12}, nullptr},
                 {"off the right and bottom", {120, 60}, nullptr}, {"clipped", {30, 25}, &clip}};
    for (const Case& c : cases) {
        auto b = SdlBackend::offscreen(w, h);
        ASSERT_TRUE(b);
        auto frame = [&] {
            b->beginFrame();
            stripes(*b, w, h);
            Image image = b->textImage(r);
            b->setClip(c.clip);
            if (image) b->blit(image, nullptr, {c.at.x, c.at.y, float(image.width), float(image.height)}, 0, false, false, Color::white());
            b->setClip(nullptr);
            std::vector<Uint32> px = pixelsOf(*b, w, h);
            b->present();
            return px;
        };
        const std::vector<Uint32> fresh = frame();
        std::vector<Uint32> settled;
        for (int i = 0; i < 20; ++i) settled = frame();
        EXPECT_EQ(b->stats().textImagesCreated, 1) << c.what;
        EXPECT_EQ(fresh, settled) << c.what;
    }
}

// A text shown turned is copied through a texture; one a freed text of its size left takes the
// new text's pixels, and the frame must be what a fresh back end draws.
TEST(SdlBackendCopies, ATurnedTextOnAReusedTextureShowsOnlyTheNewText) {
    constexpr int w = 160, h = 100;
    auto turned = [&](SdlBackend& b, const std::string& text, bool draw) {
        TextRequest r;
        r.text = text;
        r.pixelSize = 34;
        r.bold = true;
        r.outline = 2;
        r.outlineRgb = 0xFF203040u;
        b.beginFrame();
        stripes(b, w, h);
        Image image = draw ? b.textImage(r) : Image{};
        if (image) b.blit(image, nullptr, {30, 20, float(image.width) * 1.3f, float(image.height) * 1.3f}, 12, false, false, Color::white());
        std::vector<Uint32> px = pixelsOf(b, w, h);
        b.present();
        return std::make_pair(px, image.width);
    };
    auto reused = SdlBackend::offscreen(w, h), fresh = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(reused && fresh);
    const int firstWidth = turned(*reused, "12.34", true).second;
    for (int i = 0; i < 12; ++i) turned(*reused, "", false);
    const auto [again, width] = turned(*reused, "56.78", true);
    ASSERT_EQ(width, firstWidth) << "both texts are of one size, so the image and texture are taken back";
    EXPECT_EQ(reused->stats().textImagesCreated, 2);
    EXPECT_EQ(again, turned(*fresh, "56.78", true).first);
}

// A layer whose size keeps changing (a sprite moving by fractions of a pixel) gets back targets
// and images used before: each showing must be what a fresh back end draws, nothing left over
// from the other size, and a second layer of the same size keeps its own image. Big images share
// a buffer across sizes near each other: smaller after bigger, bigger than the buffer holds.
TEST(SdlBackendCopies, ALayerRebuiltAtAnotherSizeShowsOnlyItsNewDrawing) {
    constexpr int w = 120, h = 90;
    const std::vector<Vec2> small{{40, 30}, {41, 31}}, big{{81, 61}, {80, 60}, {79, 61}, {84, 64}, {81, 60}};
    for (const std::vector<Vec2>* sizes : {&small, &big}) {
    auto b = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(b);
    const Color colours[] = {Color::hex(0xFF0000), Color::hex(0x1C8CB8), Color::hex(0x40D040), Color::hex(0xFFFFFF)};
    std::vector<Uint32> last;
    for (int i = 0; i < 10; ++i) {
        Vec2 size = (*sizes)[size_t(i) % sizes->size()];
        Color colour = colours[i % 4];
        b->beginFrame();
        stripes(*b, w, h);
        bool redraw = false;
        Image other = b->layerImage(99, 40, 30, redraw);
        ASSERT_TRUE(other);
        if (redraw) drawSoftLayer(*b, other, Color::hex(0x8040FF), 1.0f);
        Image layer = b->layerImage(5, int(size.x), int(size.y), redraw);
        ASSERT_TRUE(layer && redraw) << i;
        drawSoftLayer(*b, layer, colour, 0.8f);
        b->blit(other, nullptr, {70, 50, 40, 30}, 0, false, false, Color::white());
        b->blit(layer, nullptr, {10, 10, size.x, size.y}, 0, false, false, Color::white());
        last = pixelsOf(*b, w, h);
        b->present();

        auto fresh = SdlBackend::offscreen(w, h);
        ASSERT_TRUE(fresh);
        fresh->beginFrame();
        stripes(*fresh, w, h);
        Image o = fresh->layerImage(99, 40, 30, redraw);
        drawSoftLayer(*fresh, o, Color::hex(0x8040FF), 1.0f);
        Image l = fresh->layerImage(5, int(size.x), int(size.y), redraw);
        drawSoftLayer(*fresh, l, colour, 0.8f);
        fresh->blit(o, nullptr, {70, 50, 40, 30}, 0, false, false, Color::white());
        fresh->blit(l, nullptr, {10, 10, size.x, size.y}, 0, false, false, Color::white());
        EXPECT_EQ(last, pixelsOf(*fresh, w, h)) << "showing " << i << " at " << size.x << "x" << size.y;
    }
    }
}

// Layers nobody drew for a while hand their images on to new ones: a new layer must show its own
// drawing, and the swept one drawn again comes back whole.
TEST(SdlBackendCopies, ANewLayerTakingASweptOnesImageShowsOnlyItsOwnDrawing) {
    constexpr int w = 120, h = 90;
    auto b = SdlBackend::offscreen(w, h), fresh = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(b && fresh);
    const Vec2 size{40, 30}, at{12, 20};
    layerFrame(*b, w, h, 1, size, Color::hex(0xFF0000), at);
    for (uint64_t frame = 0; frame < SdlBackend::kIdleFrames + 70; ++frame) layerFrame(*b, w, h, 2, {24, 24}, Color::hex(0x40D040), at);
    const long before = b->stats().layerImagesCreated;
    EXPECT_EQ(layerFrame(*b, w, h, 3, size, Color::hex(0x1C8CB8), at), layerFrame(*fresh, w, h, 3, size, Color::hex(0x1C8CB8), at));
    EXPECT_EQ(layerFrame(*b, w, h, 1, size, Color::hex(0xFFC83D), at), layerFrame(*fresh, w, h, 1, size, Color::hex(0xFFC83D), at));
    EXPECT_EQ(b->stats().layerImagesCreated, before + 2) << "the swept layer is drawn anew";
}

// A big layer is drawn on a target with room to spare and clipped to itself meanwhile; what is
// drawn on the output after it must keep to the output's clip again.
TEST(SdlBackendCopies, ALayerDrawnUnderAClipLeavesThatClipInForce) {
    constexpr int w = 120, h = 90;
    auto b = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(b);
    b->beginFrame();
    stripes(*b, w, h);
    const std::vector<Uint32> before = pixelsOf(*b, w, h);
    const RectF clip{30, 20, 40, 30};
    b->setClip(&clip);
    bool redraw = false;
    Image layer = b->layerImage(7, 80, 64, redraw);
    ASSERT_TRUE(layer && redraw);
    drawSoftLayer(*b, layer, Color::hex(0x40D040), 1.0f);
    b->fillRect({0, 0, float(w), float(h)}, Color::hex(0xFF0000));
    b->fillRect({0, 0, float(w), float(h)}, Color::hex(0x0000FF, 0.5f));
    const std::vector<Uint32> after = pixelsOf(*b, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = x >= 30 && x < 70 && y >= 20 && y < 50;
            size_t i = size_t(y * w + x);
            if (inside) EXPECT_NE(after[i], before[i]) << x << "," << y;
            else EXPECT_EQ(after[i], before[i]) << x << "," << y;
            if (testing::Test::HasFailure()) return;
        }
}

// Art whose size changes every frame (a shadow growing in) makes a new layer each frame: past the
// budget the old ones go at once, not after kIdleFrames, while a layer drawn every frame keeps its
// image, and an evicted one drawn again is what a fresh back end draws.
TEST(SdlBackendCopies, LayersPastTheBudgetGoLeastRecentlyDrawnFirst) {
    constexpr int w = 120, h = 90;
    auto b = SdlBackend::offscreen(w, h), fresh = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(b && fresh);
    const Vec2 kept{40, 30}, at{12, 20};
    const int side = 200; // 160 KB: a dozen of them fill the budget
    const size_t one = size_t(side) * side * 4;
    layerFrame(*b, w, h, 1, kept, Color::hex(0xFF0000), at);
    const long before = b->stats().layerImagesCreated;
    for (int frame = 0; frame < 40; ++frame) {
        b->beginFrame();
        bool redraw = false;
        Image k = b->layerImage(1, int(kept.x), int(kept.y), redraw);
        ASSERT_TRUE(k);
        EXPECT_FALSE(redraw) << "the layer drawn every frame is kept, frame " << frame;
        Image grown = b->layerImage(1000 + uint64_t(frame), side + frame % 3, side, redraw);
        ASSERT_TRUE(grown && redraw);
        drawSoftLayer(*b, grown, Color::hex(0x1C8CB8), 0.8f);
        b->present();
        EXPECT_LE(b->layerBytes(), SdlBackend::kLayerBudget) << "frame " << frame;
    }
    EXPECT_EQ(b->stats().layerImagesCreated, before + 40);
    // A budget is soft: a frame showing more than it holds keeps every image it handed out.
    b->beginFrame();
    std::vector<Image> all;
    for (int i = 0; i < 20; ++i) {
        bool redraw = false;
        all.push_back(b->layerImage(2000 + uint64_t(i), side, side, redraw));
        ASSERT_TRUE(all.back());
        if (redraw) drawSoftLayer(*b, all.back(), Color::hex(0x40D040), 1.0f);
    }
    EXPECT_GE(b->layerBytes(), 20 * one);
    for (const Image& i : all) b->blit(i, nullptr, {0, 0, float(side), float(side)}, 0, false, false, Color::white());
    const std::vector<Uint32> shown = pixelsOf(*b, w, h);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](Uint32 p) { return p != 0; }));
    b->present();
    // The big ones pushed the small layer out; drawn again it is whole.
    for (int frame = 0; frame < 3; ++frame) layerFrame(*b, w, h, 3000 + uint64_t(frame), {float(side), float(side)}, Color::hex(0x8040FF), at);
    const long made = b->stats().layerImagesCreated;
    EXPECT_EQ(layerFrame(*b, w, h, 1, kept, Color::hex(0xFFC83D), at), layerFrame(*fresh, w, h, 1, kept, Color::hex(0xFFC83D), at));
    EXPECT_EQ(b->stats().layerImagesCreated, made + 1);
}

// A layer made past the budget is this frame's: the trim it sets off must not take it, and asked
// for again in the frame (particles' dots, many to an image) it is the same image, not made anew.
TEST(SdlBackendCopies, ALayerMadePastTheBudgetStaysForItsFrame) {
    constexpr int w = 120, h = 90;
    auto b = SdlBackend::offscreen(w, h), fresh = SdlBackend::offscreen(w, h);
    ASSERT_TRUE(b && fresh);
    const Vec2 at{12, 20};
    for (int i = 0; i < 16; ++i) layerFrame(*b, w, h, 100 + uint64_t(i), {200, 200}, Color::hex(0x1C8CB8), at);
    b->beginFrame();
    stripes(*b, w, h);
    bool redraw = false;
    const Image made = b->layerImage(1, 200, 200, redraw);
    ASSERT_TRUE(made && redraw);
    drawSoftLayer(*b, made, Color::hex(0xFFC83D), 0.8f);
    const long count = b->stats().layerImagesCreated;
    const Image again = b->layerImage(1, 200, 200, redraw);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(again.id, made.id);
    EXPECT_EQ(b->stats().layerImagesCreated, count);
    b->blit(again, nullptr, {at.x, at.y, 200, 200}, 0, false, false, Color::white());
    const std::vector<Uint32> shown = pixelsOf(*b, w, h);
    b->present();
    EXPECT_EQ(shown, layerFrame(*fresh, w, h, 1, {200, 200}, Color::hex(0xFFC83D), at));
}

// What idle big layers hand on is held to a sum (1 MB of targets and as much of images), yet one
// spare of any size stays, so a big sprite flipping between sizes keeps reusing its buffer.
TEST(SdlBackendCopies, SpareBigLayersAreHeldToASumButOneAlwaysStays) {
    constexpr int w = 120, h = 90;
    const Vec2 at{12, 20};
    struct Case {
        const char* what;
        int count, side;
        size_t most, least;
    };
    // A megabyte of images, and the one drawing target (with its room to spare) they took in turn.
    const size_t dozen = (size_t(1) << 20) + size_t(206) * 206 * 4;
    const Case cases[] = {{"a dozen of 200 x 200", 12, 200, dozen, size_t(5) * 200 * 200 * 4}, {"one of 700 x 700", 1, 700, SIZE_MAX, 1}};
    for (const Case& c : cases) {
        auto b = SdlBackend::offscreen(w, h);
        ASSERT_TRUE(b);
        for (int i = 0; i < c.count; ++i) layerFrame(*b, w, h, 100 + uint64_t(i), {float(c.side), float(c.side)}, Color::hex(0x1C8CB8), at);
        // Idle past kIdleFrames: swept, their targets and images handed to the spares.
        for (uint64_t frame = 0; frame <= SdlBackend::kIdleFrames + 30; ++frame) layerFrame(*b, w, h, 1, {20, 20}, Color::hex(0xFF0000), at);
        EXPECT_LE(b->spareBytes(), c.most) << c.what;
        EXPECT_GE(b->spareBytes(), c.least) << c.what;
    }
}

namespace {

struct DotAt {
    Vec2 at;
    Color color;
};

std::vector<Uint32> dotFrame(SdlBackend& b, Draw& d, std::initializer_list<DotAt> dots) {
    b.beginFrame();
    b.fillRect({0, 0, 60, 30}, Color::black());
    for (const DotAt& dot : dots) d.dot(dot.at, 6, dot.color);
    d.flush();
    std::vector<Uint32> px = pixelsOf(b, 60, 30);
    b.present();
    return px;
}

} // namespace

// Dots of a frame share their images by size and colour: the next frame, asking for them in
// another order, must get each colour's own image, as a back end that never drew the first shows.
TEST(DotImages, EachFrameShowsEachDotInItsOwnColour) {
    auto b = SdlBackend::offscreen(60, 30), fresh = SdlBackend::offscreen(60, 30);
    ASSERT_TRUE(b && fresh);
    Draw d(*b), freshDraw(*fresh);
    dotFrame(*b, d, {{{15, 15}, kRed}, {{45, 15}, kSea}, {{30, 15}, kRed}});
    const std::vector<Uint32> swapped = dotFrame(*b, d, {{{15, 15}, kSea}, {{45, 15}, kRed}});
    EXPECT_EQ(swapped, dotFrame(*fresh, freshDraw, {{{15, 15}, kSea}, {{45, 15}, kRed}}));
    const Uint32 left = swapped[15 * 60 + 15], right = swapped[15 * 60 + 45]; // colours in 16 steps
    EXPECT_GT(left & 0xFF, left >> 16 & 0xFF) << "sea blue on the left";
    EXPECT_GT(right >> 16 & 0xFF, right & 0xFF) << "red on the right";
    EXPECT_EQ(b->stats().layerImagesCreated, 2);
}

// A dot's image outlives the idle time of other layers: particles bring the same few hundred back
// every few seconds, and each one made again costs allocations.
TEST(DotImages, ADotUnusedForSecondsKeepsItsImage) {
    auto b = SdlBackend::offscreen(60, 30);
    ASSERT_TRUE(b);
    Draw d(*b);
    const std::vector<Uint32> first = dotFrame(*b, d, {{{15, 15}, kGold}});
    for (uint64_t frame = 0; frame < SdlBackend::kIdleFrames * 3; ++frame) dotFrame(*b, d, {});
    EXPECT_EQ(dotFrame(*b, d, {{{15, 15}, kGold}}), first);
    EXPECT_EQ(b->stats().layerImagesCreated, 1);
}
