// Redrawing only what changed: which areas a frame draws again, and that a view drawn that way
// shows, frame after frame, the very pixels of one drawn whole.
#include "engine/core/core.hpp"
#include "engine/render/render.hpp"
#include "engine/render/sdl_backend.hpp"

#include "engine/render/changed_areas.hpp"
#include "engine/render/snapped_art.hpp"
#include "engine/ui/ui.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using sd::ChangedAreas;
using sd::Look;
using sd::PixelRect;

const PixelRect kView{0, 0, 160, 160};
constexpr int kWidth = 270, kHeight = 480;
int a, b, c; // identities of looks

std::vector<Look> still() { return {{&a, 11, {0, 0, 160, 160}, false}, {&b, 22, {16, 16, 16, 16}, false}, {&c, 33, {96, 96, 16, 16}, false}}; }

bool frame(ChangedAreas& ch, const std::vector<Look>& looks, std::vector<PixelRect>& areas, uint64_t frameKey = 1) {
    ch.begin(frameKey);
    for (const Look& l : looks) ch.add(l);
    return ch.compare(kView, areas);
}

bool same(const PixelRect& x, const PixelRect& y) { return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h; }

TEST(ChangedAreas, AStillFrameDrawsNothingAndAChangeDrawsWhereTheLookWasAndIs) {
    ChangedAreas ch;
    std::vector<PixelRect> areas;
    EXPECT_FALSE(frame(ch, still(), areas)) << "the first frame is drawn whole";
    ASSERT_TRUE(frame(ch, still(), areas));
    EXPECT_TRUE(areas.empty());

    auto moved = still();
    moved[1].box = {50, 18, 10, 10}; // apart from where it was: two areas, out to the 16-pixel grid
    ASSERT_TRUE(frame(ch, moved, areas));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(same(areas[0], {16, 16, 16, 16}) && same(areas[1], {48, 16, 16, 16}));

    auto nudged = moved;
    nudged[1].box = {58, 18, 10, 10}; // overlapping: one area holding both
    ASSERT_TRUE(frame(ch, nudged, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(same(areas[0], {48, 16, 32, 16}));

    auto retinted = nudged;
    retinted[2].key = 34; // same box, another look
    ASSERT_TRUE(frame(ch, retinted, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(same(areas[0], {96, 96, 16, 16}));
}

TEST(ChangedAreas, LooksThatMayChangeAnyFrameAreDrawnEveryFrameWithinTheView) {
    ChangedAreas ch;
    std::vector<PixelRect> areas;
    auto looks = still();
    looks[2] = {&c, 0, {150, 150, 30, 30}, false};
    frame(ch, looks, areas);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(frame(ch, looks, areas));
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_TRUE(same(areas[0], {144, 144, 16, 16}));
    }
}

TEST(ChangedAreas, AnAreaGrowsOverAWholeLookItTouches) {
    ChangedAreas ch;
    std::vector<PixelRect> areas;
    auto looks = still();
    looks[2] = {&c, 33, {24, 8, 32, 12}, true}; // over b's corner, and a clip may not cut it
    frame(ch, looks, areas);
    looks[1].key = 23;
    ASSERT_TRUE(frame(ch, looks, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(same(areas[0], {16, 8, 40, 24}));
}

// A wide band and a tall mover across it: one area holding both would draw the band's whole
// height again, so they stay apart, the mover's area less what the band's holds; whichever is
// listed first, the band stays whole (drawn in one pass, not in pieces beside the mover).
TEST(ChangedAreas, OverlappingAreasStayApartWhereOneWouldDrawMore) {
    const Look band{&a, 0, {0, 64, 160, 16}, false}, mover{&b, 0, {32, 32, 16, 64}, false};
    for (bool bandFirst : {true, false}) {
        SCOPED_TRACE(bandFirst ? "band first" : "mover first");
        ChangedAreas ch;
        std::vector<PixelRect> areas;
        const std::vector<Look> looks = bandFirst ? std::vector<Look>{band, mover} : std::vector<Look>{mover, band};
        frame(ch, looks, areas);
        ASSERT_TRUE(frame(ch, looks, areas));
        ASSERT_EQ(areas.size(), 3u);
        EXPECT_TRUE(same(areas[0], {0, 64, 160, 16}));
        EXPECT_TRUE(same(areas[1], {32, 32, 16, 32}));
        EXPECT_TRUE(same(areas[2], {32, 80, 16, 16}));
    }
}

// A look that changes every frame in one part of its box (a wave's crest over a solid band) asks
// for that part alone while it stays put, and for all of its box where it was and is once it moves.
TEST(ChangedAreas, ALookChangingInPlaceDrawsOnlyItsChangingPart) {
    ChangedAreas ch;
    std::vector<PixelRect> areas;
    std::vector<Look> looks = still();
    looks.push_back({&c, 0, {0, 40, 160, 48}, false, {0, 50, 160, 10}});
    frame(ch, looks, areas);
    ASSERT_TRUE(frame(ch, looks, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(same(areas[0], {0, 48, 160, 16}));
    looks.back().box.y += 2;
    looks.back().changes.y += 2;
    ASSERT_TRUE(frame(ch, looks, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(same(areas[0], {0, 32, 160, 64}));
}

// Where the pieces of an area would meet across a look a clip may not cut, the areas are joined.
// The wider area stays whole; the other's pieces beside and below it meet across the look.
TEST(ChangedAreas, PiecesThatWouldCutAWholeLookAreJoinedInstead) {
    ChangedAreas ch;
    std::vector<PixelRect> areas;
    const std::vector<Look> looks{{&a, 0, {96, 48, 64, 64}, false}, {&b, 0, {0, 32, 128, 48}, false}, {&c, 7, {136, 72, 16, 16}, true}};
    frame(ch, looks, areas);
    ASSERT_TRUE(frame(ch, looks, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(same(areas[0], {0, 32, 160, 80}));
}

TEST(ChangedAreas, FramesAreDrawnWholeWhenTheyCannotBeCompared) {
    struct Case {
        const char* what;
        void (*change)(std::vector<Look>&, uint64_t& frameKey, ChangedAreas&);
    } cases[] = {
        {"a look more", [](std::vector<Look>& l, uint64_t&, ChangedAreas&) { l.push_back({&c, 44, {0, 0, 1, 1}, false}); }},
        {"another order", [](std::vector<Look>& l, uint64_t&, ChangedAreas&) { std::swap(l[1], l[2]); }},
        {"another frame key", [](std::vector<Look>&, uint64_t& k, ChangedAreas&) { k = 2; }},
        {"the last frame forgotten", [](std::vector<Look>&, uint64_t&, ChangedAreas& ch) { ch.forget(); }},
        {"most of the view changed", [](std::vector<Look>& l, uint64_t&, ChangedAreas&) { l[0].key = 12; }},
    };
    for (const Case& t : cases) {
        ChangedAreas ch;
        std::vector<PixelRect> areas;
        frame(ch, still(), areas);
        auto looks = still();
        uint64_t key = 1;
        t.change(looks, key, ch);
        EXPECT_FALSE(frame(ch, looks, areas, key)) << t.what;
        EXPECT_TRUE(areas.empty()) << t.what;
    }
}

TEST(ChangedAreas, AFrameWithSomethingUnknownIsDrawnWholeAndTellsTheNextNothing) {
    ChangedAreas ch;
    std::vector<PixelRect> areas;
    frame(ch, still(), areas);
    ch.begin(1);
    for (const Look& l : still()) ch.add(l);
    ch.markUnknown();
    EXPECT_FALSE(ch.compare(kView, areas));
    EXPECT_FALSE(frame(ch, still(), areas)) << "what the unknown thing drew may still be on screen";
    EXPECT_TRUE(frame(ch, still(), areas));
}

// Two engines on the same scene, one redrawing changes only: every frame's pixels must match.
struct Twin {
    sd::Engine engine;
    sd::RenderSystem* rs = nullptr;
    sd::SpriteRenderer* sun = nullptr;
    sd::SpriteRenderer* ball = nullptr;
    sd::SpriteRenderer* cloud = nullptr;
    sd::SpriteRenderer* snappedCloud = nullptr;
    sd::UIText* counter = nullptr;
    sd::SceneObject* button = nullptr;
    int now = 0;

    explicit Twin(bool changesOnly) {
        auto backend = sd::SdlBackend::offscreen(kWidth, kHeight);
        rs = engine.addSystem<sd::RenderSystem>(std::move(backend));
        engine.registerScene(0, "twin", [this, changesOnly](sd::Scene& s) {
            auto* cam = s.createObject("Main Camera")->addComponent<sd::Camera>();
            cam->object().setTag("MainCamera");
            cam->setOrthographicSize(5);
            cam->setRedrawChangesOnly(changesOnly);
            auto sprite = [&s](const char* name, sd::Vec2 at, sd::Vec2 size, sd::SpriteShape shape, int order) {
                auto* o = s.createObject(name);
                o->transform().setLocalPosition({at.x, at.y, 0});
                auto* r = o->addComponent<sd::SpriteRenderer>();
                r->shape = shape;
                r->size = size;
                r->setSortingOrder(order);
                return r;
            };
            auto* sky = sprite("Sky", {0, 0}, {8, 12}, sd::SpriteShape::VerticalGradient, -10);
            sky->gradient = {{0, sd::Color::hex(0x3060A0)}, {1, sd::Color::hex(0xF0C080)}};
            // Half behind an opaque sea, which the ball crosses.
            sun = sprite("Sun", {0, -0.5f}, {2, 2}, sd::SpriteShape::Circle, -5);
            sun->setColor(sd::Color::hex(0xFFF0C0, 0.8f));
            sprite("Sea", {0, -2.5f}, {8, 5}, sd::SpriteShape::Rect, -3)->setColor(sd::Color::hex(0x1870A0));
            ball = sprite("Ball", {-1, -1}, {1.2f, 1.2f}, sd::SpriteShape::Circle, 0);
            ball->setColor(sd::Color::hex(0xE04020, 0.9f));
            cloud = sprite("Cloud", {-2, 2.5f}, {2, 1}, sd::SpriteShape::Custom, 1);
            cloud->art = [](sd::Draw& d, sd::Vec2) {
                d.ellipse({0, 0}, {0.9f, 0.3f}, sd::Color::white().withAlpha(0.85f));
                d.circle({0.2f, 0.15f}, 0.3f, sd::Color::white().withAlpha(0.9f));
            };
            cloud->stillArt = cloud->shapesOnly = true;
            // Copied from an image on whole pixels: redrawn only when the pixel it lands on moves.
            snappedCloud = sprite("SnappedCloud", {1.5f, 3.2f}, {2, 1}, sd::SpriteShape::Custom, 2);
            snappedCloud->art = [images = sd::SnappedArt{}](sd::Draw& d, sd::Vec2) mutable {
                images.draw(d, 77, {0, 0}, {2, 1}, [](sd::Draw& a) {
                    a.ellipse({0, -0.1f}, {0.9f, 0.3f}, sd::Color::hex(0xF0E0F0, 0.85f));
                    a.circle({-0.2f, 0.1f}, 0.35f, sd::Color::white().withAlpha(0.9f));
                });
            };
            snappedCloud->stillArt = snappedCloud->shapesOnly = snappedCloud->snapped = true;
            // A band across the view, moving every frame, which the ball crosses.
            auto* band = sprite("Band", {0, -0.2f}, {8, 0.5f}, sd::SpriteShape::Custom, -1);
            band->art = [this](sd::Draw& d, sd::Vec2) {
                float t = float(now % 40) * 0.01f;
                sd::Vec2 p[4] = {{-4, -0.2f + t * 0.3f}, {4, -0.2f}, {4, 0.2f - t * 0.2f}, {-4, 0.15f}};
                d.polygon(p, 4, sd::Color::hex(0x30A0D0, 0.7f));
            };
            band->shapesOnly = true;

            auto* canvasObject = s.createObject("Canvas");
            canvasObject->addComponent<sd::Canvas>();
            auto* label = s.createObject("Label", canvasObject);
            label->transform().setLocalPosition({540, 1500, 0});
            auto* title = label->addComponent<sd::UIText>("Still title", 96, true); // 24 pixels: copied at its own size
            title->size = {900, 160};
            title->style.outline = 6;
            title->setColor(sd::Color::white());
            // 24.25 pixels: a resampled copy, which the cloud's areas cut.
            auto* name = s.createObject("Name", canvasObject);
            name->transform().setLocalPosition({540, 1440, 0});
            auto* resized = name->addComponent<sd::UIText>("Resized name", 97, true);
            resized->size = {900, 160};
            resized->style.outline = 5;
            resized->setColor(sd::Color::hex(0xFFE070));
            auto* count = s.createObject("Counter", canvasObject);
            count->transform().setLocalPosition({540, 300, 0});
            counter = count->addComponent<sd::UIText>("0", 70, true);
            counter->size = {400, 120};
            button = s.createObject("Button", canvasObject);
            button->transform().setLocalPosition({540, 800, 0});
            auto* face = button->addComponent<sd::UIImage>(sd::Color::hex(0xFF8A20), sd::ImageShape::RoundedRect);
            face->size = {420, 160};
            face->edgeDepth = 10;
        });
        engine.loadSceneImmediately(0);
    }

    void step(int frame) {
        now = frame;
        float jump = frame >= 25 ? 2.5f : 0; // leaves where it was at once
        ball->object().transform().setLocalPosition({-1 + 0.037f * float(frame) + jump, -0.4f + 0.011f * float(frame) - jump, 0});
        cloud->object().transform().setLocalPosition({-2 + 0.013f * float(frame), 2.5f, 0}); // behind the title
        snappedCloud->object().transform().setLocalPosition({1.5f - 0.004f * float(frame), 3.2f + 0.003f * float(frame), 0});
        if (frame == 12) counter->setText("125");
        if (frame == 30) {
            // The sun under the band turns in a frame drawn whole (a renderer comes): what was
            // kept from under the band before it is stale.
            sun->setColor(sd::Color::hex(0xFFC080, 0.8f));
            auto* spark = engine.scene()->createObject("Spark")->addComponent<sd::SpriteRenderer>();
            spark->shape = sd::SpriteShape::Circle;
            spark->size = {0.3f, 0.3f};
        }
        float pulse = 1 + 0.003f * float(frame % 20);
        button->transform().setLocalScale({pulse, pulse, 1});
        engine.frame(sd::Engine::kHeadlessFrame);
    }

    std::vector<Uint32> pixels() {
        auto* sdl = dynamic_cast<sd::SdlBackend*>(&rs->backend());
        std::vector<Uint32> out(size_t(kWidth * kHeight));
        SDL_RenderReadPixels(sdl->sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), kWidth * 4);
        return out;
    }
};

TEST(ChangedAreas, AViewRedrawingChangesOnlyShowsTheSamePixelsAsWholeFrames) {
    Twin changes(true), whole(false);
    int partialFrames = 0;
    for (int frame = 0; frame < 40; ++frame) {
        changes.step(frame);
        whole.step(frame);
        if (changes.rs->lastChangedAreas() > 0) ++partialFrames;
        EXPECT_EQ(whole.rs->lastChangedAreas(), -1);
        ASSERT_EQ(changes.pixels(), whole.pixels()) << "frame " << frame;
    }
    EXPECT_GT(partialFrames, 30) << "the changes-only view drew most frames in part";
}

} // namespace
