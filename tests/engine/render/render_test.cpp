// The world's drawing: camera mapping, shapes in sorting order, cached gradients, texts and
// layers, culling, the headless screenshot and the null back end.
#include "render_fixture.hpp"

#include "engine/render/font_library.hpp"
#include "engine/render/text_cache.hpp"

#include <SDL_image.h>

#include <set>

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
