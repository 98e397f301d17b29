// The UI contracts the game relies on: element rectangles on the canvas, raycasts over nested and
// inactive elements, clicks from pointer press and release, button listeners, toggles that
// notify only on change, radial fills, and the pointer over UI versus the world.
#include "engine/core/core.hpp"
#include "engine/render/render.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/ui/ui.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sd;

namespace {

// Each test gets its own Engine and fills it through build(), which must run first: it makes the
// scene and sets `canvas`, the default parent that element() and button() hang things from. Input
// goes in through engine.input() and has its effect when engine.frame() runs, so expectations
// follow a frame. Positions are canvas pixels with y pointing up, and (540, 960) is the middle.
struct UIFixture : ::testing::Test {
    Engine engine;
    SceneObject* canvas = nullptr;

    // The scene function holds `more` by reference, so the scene has to be built before this
    // returns; the immediate load does that. `canvas` is set before `more` runs, so `more` can
    // already call element() and button().
    void build(const std::function<void(Scene&)>& more) {
        engine.registerScene(0, "ui", [&](Scene& s) {
            canvas = s.createObject("Canvas");
            canvas->setTag("Canvas");
            canvas->addComponent<Canvas>();
            more(s);
        });
        engine.loadSceneImmediately(0);
    }
    // `at` is relative to the parent, so a child at {0, 0} sits on its parent's position. The
    // pivot is left at its default, the centre, so `at` names the middle of the rectangle.
    SceneObject* element(const char* name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
        auto* o = engine.scene()->createObject(name, parent ? parent : canvas);
        o->transform().setLocalPosition({at.x, at.y, 0});
        auto* img = o->addComponent<UIImage>(Color::hex(0xFF8A1F));
        img->size = size;
        return o;
    }
    // The Button goes on the same object as the image: the image gives it the area a pointer can
    // hit.
    Button* button(const char* name, Vec2 at, Vec2 size = {300, 120}) {
        return element(name, at, size)->addComponent<Button>();
    }
    // The frame between press and release lets the button see them apart; the click comes in the
    // second frame. Tests that count frames must add these two.
    void tap(Vec2 at) {
        engine.input().pointerDown(at);
        engine.frame();
        engine.input().pointerUp(at);
        engine.frame();
    }
};

} // namespace

TEST_F(UIFixture, ScreenRectsComposeParentsPivotAndScale) {
    build([](Scene&) {});
    SceneObject* panel = element("panel", {540, 960}, {800, 1000});
    SceneObject* card = element("card", {-200, 100}, {200, 100}, panel);
    card->getComponent<UIImage>()->pivot = {0, 0};
    panel->transform().setLocalScale({0.5f, 0.5f, 1});

    // The panel's 800 x 1000 halves to 400 x 500 around its centre: 540 - 200 = 340 and 960 - 250
    // = 710.
    EXPECT_EQ(*uiScreenRect(*panel), (Rect{340, 710, 400, 500}));
    // (540, 960) + 0.5 x (-200, 100), growing from its bottom-left pivot by half its size.
    EXPECT_EQ(*uiScreenRect(*card), (Rect{440, 1010, 100, 50}));

    // An object without an element of its own: the bounds of the elements under it.
    auto* group = engine.scene()->createObject("group", canvas);
    // `a` covers 90 to 110 both ways, `b` covers 290 to 310 across and 180 to 220 up. Together
    // they run from (90, 90) to (310, 220), which is 220 x 130.
    element("a", {100, 100}, {20, 20}, group);
    element("b", {300, 200}, {20, 40}, group);
    EXPECT_EQ(*uiScreenRect(*group), (Rect{90, 90, 220, 130}));
    // With no element on it or under it there are no bounds to give, so the result is empty rather
    // than a zero rectangle. Check it before dereferencing where that can happen.
    EXPECT_FALSE(uiScreenRect(*engine.scene()->createObject("empty", canvas)).has_value());
}

// Each element stands clear of the others, so a wrong answer at one point can come only from the
// rule that point checks. Keep them apart when adding a case.
TEST_F(UIFixture, RaycastCountsOnlyActiveRaycastTargets) {
    build([](Scene&) {});
    SceneObject* panel = element("panel", {540, 960}, {600, 600});
    // The panel ends at 960 + 300 = 1260 and this child covers 1310 to 1410, so a hit at 1360
    // shows that a parent's rectangle does not clip its children.
    SceneObject* nested = element("nested", {0, 400}, {100, 100}, panel); // pokes out above the panel
    SceneObject* hidden = element("hidden", {540, 300}, {200, 200});
    hidden->setActive(false);
    SceneObject* hiddenParent = engine.scene()->createObject("hiddenParent", canvas);
    // The child itself is never switched off; it drops out because its parent is.
    element("child of hidden", {100, 1700}, {100, 100}, hiddenParent);
    hiddenParent->setActive(false);
    SceneObject* label = engine.scene()->createObject("label", canvas);
    label->transform().setLocalPosition({900, 300, 0});
    label->addComponent<UIText>("hello", 40)->size = {200, 80};
    SceneObject* noTarget = element("decoration", {900, 1700}, {100, 100});
    noTarget->getComponent<UIImage>()->raycastTarget = false;
    SceneObject* disabled = element("disabled", {300, 1500}, {100, 100});
    // Here the object stays active and just the component is off, which must take it out of the
    // raycast as well.
    disabled->getComponent<UIImage>()->setEnabled(false);

    struct Case {
        Vec2 at;
        bool over;
        const char* what;
    };
    const Case cases[] = {
        {{540, 960}, true, "panel"},
        {{540, 1360}, true, "nested child outside its parent"},
        {{540, 1500}, false, "empty canvas"},
        {{540, 300}, false, "inactive element"},
        {{100, 1700}, false, "child of an inactive parent"},
        {{900, 300}, false, "text without raycastTarget"},
        {{900, 1700}, false, "image with raycastTarget off"},
        {{300, 1500}, false, "disabled element"},
    };
    for (const Case& c : cases) EXPECT_EQ(UIRaycast::isPointerOverUI(c.at), c.over) << c.what;
    // The hit is the element under the point itself, not the panel it belongs to.
    EXPECT_EQ(UIRaycast::hit(engine, {540, 1360}), nested->getComponent<UIElement>());
    canvas->setActive(false);
    EXPECT_FALSE(UIRaycast::isPointerOverUI({540, 960})) << "inactive canvas";
}

TEST_F(UIFixture, ButtonListenersRunInOrderAndRemovedOnesAreNotCalled) {
    build([](Scene&) {});
    Button* b = button("ok", {540, 960});
    std::vector<std::string> calls;
    ListenerId first = b->addListener([&] { calls.push_back("first"); });
    ListenerId second = b->addListener([&] { calls.push_back("second"); });
    b->addListener([&] { calls.push_back("third"); });
    b->press();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));

    calls.clear();
    // An id works once: the second removal finds nothing, returns false and leaves the other
    // listeners alone.
    EXPECT_TRUE(b->removeListener(second));
    EXPECT_FALSE(b->removeListener(second));
    b->press();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));

    // Removing during a press: the removed one does not run, an added one waits for the next.
    calls.clear();
    b->removeAllListeners();
    // The remover needs an id that exists only after the victim is added, and the victim must be
    // added second to still be waiting when the remover runs. Capturing this variable by reference
    // lets the id be filled in afterwards.
    ListenerId victim = 0;
    b->addListener([&] {
        calls.push_back("remover");
        b->removeListener(victim);
        b->addListener([&] { calls.push_back("late"); });
    });
    victim = b->addListener([&] { calls.push_back("victim"); });
    b->press();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
    // The remover and "late" are left: the addition counts at once, although "late" was not called
    // in the press that added it.
    EXPECT_EQ(b->listenerCount(), 2u);
    (void)first;
}

TEST_F(UIFixture, AListenerThatThrowsIsReportedAndTheOthersStillRun) {
    build([](Scene&) {});
    Button* b = button("ok", {540, 960});
    int after = 0;
    // Added first, so the counter below is reached only if press() catches the exception and
    // carries on with the list.
    b->addListener([] { throw std::runtime_error("boom"); });
    b->addListener([&] { ++after; });
    // Has to exist before the press, so that the report of the exception is caught and can be
    // counted.
    LogCapture log;
    b->press();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(log.count("boom"), 1);
}

TEST_F(UIFixture, PressAndReleaseOverAButtonClickItOnceWhenInteractable) {
    build([](Scene&) {});
    Button* b = button("collect", {540, 400});
    int clicks = 0;
    b->addListener([&] { ++clicks; });

    engine.input().pointerDown({540, 400});
    engine.frame();
    // The pressed look comes with the press, the click only with the release.
    EXPECT_TRUE(b->showsPressed());
    EXPECT_EQ(clicks, 0);
    engine.frame(); // held: nothing more
    // The button covers 390 to 690 across and 340 to 460 up, so this release, a little away from
    // the press, is still over it and counts.
    engine.input().pointerUp({560, 410});
    engine.frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->showsPressed());
    engine.runFrames(3);
    EXPECT_EQ(clicks, 1);

    // Press and release in one frame.
    engine.input().pointerDown({540, 400});
    // Both events arrive before any frame runs, so the input must keep the press and the release
    // rather than just the last state, or a quick tap would be lost.
    engine.input().pointerUp({540, 400});
    engine.frame();
    EXPECT_EQ(clicks, 2);

    // Released somewhere else: no click.
    engine.input().pointerDown({540, 400});
    engine.frame();
    engine.input().pointerUp({540, 1500});
    engine.frame();
    EXPECT_EQ(clicks, 2);

    // Pressed elsewhere and released over it: no click either.
    engine.input().pointerDown({540, 1500});
    engine.frame();
    engine.input().pointerUp({540, 400});
    engine.frame();
    EXPECT_EQ(clicks, 2);

    b->setInteractable(false);
    tap({540, 400});
    EXPECT_EQ(clicks, 2);
    // Made interactable again first, so that the inactive object alone can be what stops the next
    // tap.
    b->setInteractable(true);
    b->object().setActive(false);
    tap({540, 400});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UIFixture, ClicksGoToTheTopmostElementAndItsButtonAbove) {
    build([](Scene&) {});
    Button* under = button("under", {540, 960});
    // Same place and size as `under`; being created later under the same parent puts it on top.
    Button* over = button("over", {540, 960});
    // A label inside the upper button takes the hit for it.
    auto* label = engine.scene()->createObject("label", &over->object());
    auto* text = label->addComponent<UIText>("x2", 56, true);
    // Text does not take the pointer unless asked to. With this on, the hit lands on the label,
    // which has no Button, and the click has to climb to the one on its parent.
    text->raycastTarget = true;
    int u = 0, o = 0;
    under->addListener([&] { ++u; });
    over->addListener([&] { ++o; });
    tap({540, 960});
    EXPECT_EQ(o, 1);
    EXPECT_EQ(u, 0);
    // A blocking panel above both stops the click.
    element("blocker", {540, 960}, {1080, 400});
    tap({540, 960});
    // The blocker has no Button on it or above it, so its hit ends there instead of falling
    // through; the sum is still the single click from before.
    EXPECT_EQ(o + u, 1);
}

TEST_F(UIFixture, ATopCanvasWinsOverALowerOne) {
    build([](Scene&) {});
    Button* game = button("game", {540, 960});
    // Created without a parent, so it is a root with a canvas of its own. element() would have
    // hung it under `canvas`, where the sorting order could not be tested.
    auto* overlayRoot = engine.scene()->createObject("overlay");
    overlayRoot->addComponent<Canvas>()->setSortingOrder(100);
    auto* close = engine.scene()->createObject("close", overlayRoot);
    close->transform().setLocalPosition({540, 960, 0});
    close->addComponent<UIImage>()->size = {200, 200};
    auto* closeButton = close->addComponent<Button>();
    int g = 0, c = 0;
    game->addListener([&] { ++g; });
    closeButton->addListener([&] { ++c; });
    engine.frame(); // the new canvas starts
    tap({540, 960});
    EXPECT_EQ(c, 1);
    EXPECT_EQ(g, 0);
}

TEST_F(UIFixture, ToggleNotifiesOnlyWhenItsStateChanges) {
    SceneObject* check = nullptr;
    Toggle* t = nullptr;
    build([&](Scene&) {
        SceneObject* o = element("AUDIO_TOGGLE", {540, 960}, {200, 100});
        // The check mark covers the middle of the toggle, so while it is shown a tap there lands
        // on it and must reach the Toggle on its parent.
        check = element("check", {0, 0}, {60, 60}, o);
        t = o->addComponent<Toggle>();
        // The toggle switches this object on and off with its state, also when the change is made
        // without notifying.
        t->graphic = check;
    });
    std::vector<bool> heard;
    t->addListener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(t->isOn());
    t->setIsOn(true);
    EXPECT_TRUE(heard.empty());
    t->setIsOn(false);
    // A repeat of the same value: `heard` must still hold one entry.
    t->setIsOn(false);
    EXPECT_EQ(heard, (std::vector<bool>{false}));
    EXPECT_FALSE(check->activeSelf());
    t->setIsOnWithoutNotify(true);
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(heard.size(), 1u);
    // The silent change left the toggle on, so the tap turns it off and adds the second `false`.
    tap({540, 960});
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
}

TEST_F(UIFixture, FillAmountStaysWithinZeroAndOne) {
    build([](Scene&) {});
    auto* bar = element("bar", {540, 960}, {200, 200})->getComponent<UIImage>();
    bar->fillMethod = FillMethod::Radial;
    // Pairs of the value set and the value read back: -0.2 comes back as 0 and 1.5 as 1, while the
    // limits themselves pass unchanged.
    const float cases[][2] = {{0.3f, 0.3f}, {-0.2f, 0}, {1.5f, 1}, {1, 1}, {0, 0}};
    for (auto& c : cases) {
        bar->setFillAmount(c[0]);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c[1]) << c[0];
    }
    Fillable& asFillable = *bar;
    asFillable.setFillAmount(0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
}

// Draws a canvas into a 270 x 480 offscreen renderer (a quarter of the canvas each way).
struct DrawnUI : UIFixture {
    RenderSystem* rs = nullptr;
    // Runs before the test body, so the renderer is in place before build() loads the scene. If no
    // backend can be made, the failed assertion here keeps the body from running with a null `rs`.
    void SetUp() override {
        auto backend = SdlBackend::offscreen(270, 480);
        ASSERT_TRUE(backend);
        rs = engine.addSystem<RenderSystem>(std::move(backend));
    }
    // Canvas pixels to the output pixel under them.
    bool coloured(Vec2 canvasAt, Color c) {
        Vec2 o = rs->viewport().canvasToOutput(canvasAt);
        Uint32 v = 0;
        SDL_Rect r{int(o.x), int(o.y), 1, 1};
        // Reads what the last engine.frame() drew, so a frame must have run since the change being
        // checked. The 4 is the row length in bytes, one pixel wide.
        SDL_RenderReadPixels(dynamic_cast<SdlBackend&>(rs->backend()).sdlRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
        // A channel may be off by up to 15 of 255, which absorbs rounding and slight blending.
        // Colours to be told apart must differ by more than that in at least one channel.
        auto near = [](int a, float b) { return std::abs(a - int(b * 255)) < 16; };
        return near(int(v >> 16 & 255), c.r) && near(int(v >> 8 & 255), c.g) && near(int(v & 255), c.b);
    }
};

TEST_F(DrawnUI, RadialFillCoversItsSweepFromTheOrigin) {
    UIImage* bar = nullptr;
    build([&](Scene&) { bar = element("bar", {540, 960}, {400, 400})->getComponent<UIImage>(); });
    const Color orange = Color::hex(0xFF8A1F), sky = rs->letterboxColor();
    bar->fillMethod = FillMethod::Radial;
    bar->fillOrigin = FillOrigin::Top;
    struct Case {
        ImageShape shape;
        float fill;
        bool clockwise;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    // The last four flags are the quarters that should be filled. From the top, a clockwise 0.25
    // fills the top right and 0.75 all but the top left; counter-clockwise, 0.25 fills the top
    // left instead.
    const Case cases[] = {
        {ImageShape::Rect, 0.25f, true, true, false, false, false},
        {ImageShape::Rect, 0.75f, true, true, true, true, false},
        {ImageShape::Rect, 0.25f, false, false, false, false, true},
        {ImageShape::Circle, 0.5f, true, true, true, false, false},
        {ImageShape::Rect, 0.0f, true, false, false, false, false},
        {ImageShape::Rect, 1.0f, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        bar->shape = c.shape;
        bar->setFillAmount(c.fill);
        bar->fillClockwise = c.clockwise;
        engine.frame();
        std::string what = std::to_string(c.fill) + (c.clockwise ? " clockwise" : " counter-clockwise");
        // The probes lie 100 to each side of the centre, in the middle of their quarters and away
        // from the sweep's edges. That is about 141 from the centre, inside the circle's radius of
        // 200 too.
        EXPECT_EQ(coloured({640, 1060}, orange), c.topRight) << what;
        EXPECT_EQ(coloured({640, 860}, orange), c.bottomRight) << what;
        EXPECT_EQ(coloured({440, 860}, orange), c.bottomLeft) << what;
        EXPECT_EQ(coloured({440, 1060}, orange), c.topLeft) << what;
    }
    EXPECT_TRUE(coloured({100, 100}, sky)); // no camera: the canvas over the bar colour
}

TEST_F(DrawnUI, APressedButtonIsDrawnSixPixelsLower) {
    Button* b = nullptr;
    build([&](Scene&) { b = button("start", {540, 960}, {400, 200}); });
    const Color orange = Color::hex(0xFF8A1F);
    engine.frame();
    // Just under the bottom edge (at 860): empty before the press, covered while pressed.
    EXPECT_FALSE(coloured({540, 857}, orange));
    engine.input().pointerDown({540, 960});
    engine.frame();
    EXPECT_TRUE(b->showsPressed());
    // Red falls from 255 to 216, well past the tolerance of coloured(), so the unpressed orange
    // would not pass for this.
    const Color pressed{orange.r * 0.85f, orange.g * 0.85f, orange.b * 0.85f, 1}; // and a little darker
    EXPECT_TRUE(coloured({540, 857}, pressed));
    // The top edge moves from 1060 to 1054, which leaves 1058 bare; a button that only grew
    // downwards would still cover it.
    EXPECT_FALSE(coloured({540, 1058}, pressed)); // its top edge came down with it
}

TEST_F(DrawnUI, ACachedImageWithAShadowDrawsItsFaceWhereItStands) {
    const Color face = Color::hex(0xFFC83D);
    build([&](Scene&) {
        auto* icon = element("skinsButton", {540, 960}, {200, 200})->getComponent<UIImage>();
        icon->shape = ImageShape::Circle;
        icon->setColor(face);
        icon->shadow = true;
        icon->shadowBlur = 24;
        icon->cached = true;
    });
    for (int i = 0; i < 3; ++i) { // made, then copied
        engine.frame();
        EXPECT_TRUE(coloured({540, 960}, face)) << i;
        // The circle's radius is 100, so 80 to the right is inside. Room for the shadow makes the
        // kept image larger than the face, and a copy placed without allowing for that would shift
        // these points.
        EXPECT_TRUE(coloured({540 + 80, 960}, face)) << i;
        // About 114 from the centre: past the face, but within reach of the 24 pixel blur.
        EXPECT_FALSE(coloured({540 + 112, 960 - 20}, face)) << i; // just outside: the shadow
        EXPECT_TRUE(coloured({540 + 300, 960}, rs->letterboxColor())) << i;
    }
    EXPECT_EQ(rs->backend().stats().layerImagesCreated, 1); // the shadow went into the same image
}

TEST_F(DrawnUI, PointerOverTheUIAndOverTheWorldAreTold) {
    build([&](Scene& s) {
        auto* cam = s.createObject("cam")->addComponent<Camera>();
        cam->setOrthographicSize(8.5f);
        // A sprite is drawn by the camera and is no UI element, so the pointer over it must count
        // as over the world.
        auto* craft = s.createObject("craft")->addComponent<SpriteRenderer>();
        craft->size = {1.2f, 0.4f};
    });
    button("skins", {120, 1800}, {160, 160});
    engine.frame();
    EXPECT_TRUE(UIRaycast::isPointerOverUI({120, 1800}));  // the round icon top left
    EXPECT_FALSE(UIRaycast::isPointerOverUI({540, 960})); // over the craft in the world
}

// A panel the game hides is gone at once for the pointer, while its picture fades and shrinks
// away over the afterimage's duration; one hidden before it was ever on screen leaves nothing.
TEST_F(DrawnUI, AHiddenPanelsPictureLeavesWhileThePointerPassesThrough) {
    SceneObject* popup = nullptr;
    Button* beneath = nullptr;
    SceneObject* never = nullptr;
    build([&](Scene&) {
        // Made before the popup so that it lies under it. At 600 x 600 it shows all round the 400
        // x 400 card, so green appears wherever the card's picture draws back.
        beneath = button("beneath", {540, 960}, {600, 600});
        beneath->getComponent<UIImage>()->setColor(Color::hex(0x3DDC84));
        popup = engine.scene()->createObject("popup", canvas);
        element("card", {540, 960}, {400, 400}, popup);
        auto* leave = popup->addComponent<Afterimage>();
        leave->duration = 0.2f;
        leave->endScale = 0.5f;
        never = engine.scene()->createObject("never", canvas);
        element("neverCard", {540, 400}, {200, 200}, never);
        never->addComponent<Afterimage>();
    });
    int clicks = 0;
    beneath->addListener([&] { ++clicks; });
    const Color card = Color::hex(0xFF8A1F), green = Color::hex(0x3DDC84), sky = rs->letterboxColor();
    // No frame has run yet, so there is no picture of it that could fade.
    never->setActive(false); // hidden in the frame it was made
    engine.frame();
    ASSERT_TRUE(coloured({540, 960}, card));
    EXPECT_TRUE(coloured({540, 400}, sky)) << "a picture never on screen does not leave";

    popup->setActive(false);
    engine.frame();
    EXPECT_TRUE(coloured({540, 960}, card)) << "it vanished at once";
    // The card's corner is at (740, 1160), so this point is covered only while the picture has its
    // full size.
    EXPECT_TRUE(coloured({730, 1150}, card)) << "the way out starts from where it stood";
    tap({540, 960}); // two more frames: the tap lands on what is under the leaving picture
    EXPECT_EQ(clicks, 1);
    // Six frames since hiding: one, two in the tap, and these three. A scale of 0.875 is 1 - 0.5 x
    // 0.25, a quarter of the shrinking at half the time, so the way out starts slowly.
    engine.runFrames(3); // half way: shrunk to 0.875 of its size and see-through
    // Neither colour matches because the half faded card is mixed with the green behind it.
    EXPECT_FALSE(coloured({540, 960}, card));
    EXPECT_FALSE(coloured({540, 960}, green));
    // At 0.875 the half width is 175, so the picture reaches x = 715 and y = 1135. This point is
    // already outside it, while (700, 1120) is still inside.
    EXPECT_TRUE(coloured({730, 1150}, green)) << "it does not shrink";
    EXPECT_FALSE(coloured({700, 1120}, green)) << "it is gone before its time";
    // Makes twelve frames in all, the whole 0.2 s, so nothing of the picture may be left over the
    // green.
    engine.runFrames(6); // 0.2 s after it was hidden
    EXPECT_TRUE(coloured({540, 960}, green));

    // Neither the fading nor the end scale may stay on the panel itself: its card is back in full
    // colour in the next frame.
    popup->setActive(true);
    engine.frame();
    EXPECT_TRUE(coloured({540, 960}, card)) << "shown again, it stands as it is";
}

// A text remembers its measure: whatever changes between frames (the words, the size, the
// weight, the wrapping, the scale it is drawn at) must give the box a text set up that way from
// the start gets.
TEST(UIText, AChangedTextIsMeasuredAgain) {
    Engine engine;
    engine.registerScene(0, "test", [](Scene&) {});
    engine.loadSceneImmediately(0);
    auto backend = SdlBackend::offscreen(270, 480);
    ASSERT_TRUE(backend);
    Draw draw(*backend);
    SceneObject* holder = engine.scene()->createObject("holder");
    auto* text = holder->addComponent<UIText>("12", 40, false);
    text->size = {200, 60};
    text->shrinkToFit = true;
    auto boxOf = [&](UIText& t) {
        Rect box;
        // A text that reports no box fails the test here; otherwise two untouched boxes would
        // compare as equal.
        EXPECT_TRUE(t.drawnBox(draw, box));
        return box;
    };
    struct Step {
        const char* what;
        std::function<void(UIText&)> change;
        float scale;
    };
    // The changes pile up on one text: by "wrapped" it is also bold, at size 56 and holds the long
    // line. "drawn larger" touches nothing but the scale, so a measure remembered without its
    // scale shows up there.
    const Step steps[] = {
        {"as built", [](UIText&) {}, 0.25f},
        {"new words", [](UIText& t) { t.setText("12345"); }, 0.25f},
        {"too wide: shrunk", [](UIText& t) { t.setText("a line far too wide for its box"); }, 0.25f},
        {"larger", [](UIText& t) { t.setFontSize(56); }, 0.25f},
        {"bold", [](UIText& t) { t.style.bold = true; }, 0.25f},
        {"wrapped", [](UIText& t) { t.wrap = true; }, 0.25f},
        {"drawn larger", [](UIText&) {}, 0.5f},
        {"back to short words", [](UIText& t) { t.setText("7"); }, 0.5f},
    };
    for (const Step& step : steps) {
        step.change(*text);
        // Output y runs down and canvas y up, hence the negative scale; 0.25 is the 270 pixel
        // output over the 1080 pixel canvas.
        draw.setTransform(Affine::trs({135, 240}, 0, {step.scale, -step.scale}));
        boxOf(*text); // measured, and remembered
        // Never measured before, so it cannot hold an old measure. It takes its settings from the
        // changed text; a step that changes another setting needs that setting copied here too.
        SceneObject* fresh = engine.scene()->createObject("fresh");
        auto* same = fresh->addComponent<UIText>(text->text(), text->fontSize(), text->style.bold);
        same->size = text->size;
        same->wrap = text->wrap;
        same->shrinkToFit = text->shrinkToFit;
        // The second call on `text` since its change, so it checks the remembered box, while
        // `same` is measured for the first time.
        Rect a = boxOf(*text), b = boxOf(*same);
        EXPECT_FLOAT_EQ(a.w, b.w) << step.what;
        EXPECT_FLOAT_EQ(a.h, b.h) << step.what;
        EXPECT_FLOAT_EQ(a.x, b.x) << step.what;
        fresh->destroy();
    }
}
