// SDL events to the engine's pointer and app lifecycle, fed directly (no display needed): touch
// and mouse never count twice, the space bar presses where the pointer last was, positions land
// in canvas pixels through the letterbox, and backgrounding pauses the app.
#include "engine/core/core.hpp"
#include "engine/render/window_events.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace sd;

namespace {

SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event windowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event padButton(bool down, SDL_JoystickID pad, Uint8 button = SDL_CONTROLLER_BUTTON_A) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

SDL_Event trigger(SDL_JoystickID pad, Sint16 value, Uint8 axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event padRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

struct Frame {
    bool held, pressed, released;
    Vec2 position;
};

struct WindowEventsTest : ::testing::Test {
    Engine engine;
    WindowEvents events{540, 960};
    void feed(std::initializer_list<SDL_Event> list) {
        for (const auto& e : list) events.handle(e, engine);
    }
    Frame frame() {
        engine.frame();
        Input& in = engine.input();
        return {in.held(), in.pressedThisFrame(), in.releasedThisFrame(), in.position()};
    }
};

struct Paused : Behaviour<Paused> {
    std::vector<bool> calls;
    void onAppPause(bool paused) override { calls.push_back(paused); }
};

} // namespace

TEST_F(WindowEventsTest, MouseMadeUpFromATouchIsIgnored) {
    // SDL's order for a tap when it synthesises mouse events from the touch.
    feed({finger(SDL_FINGERDOWN, 0.5f, 0.25f), mouseButton(true, 270, 240, SDL_TOUCH_MOUSEID)});
    Frame f = frame();
    EXPECT_TRUE(f.pressed);
    EXPECT_TRUE(f.held);
    EXPECT_FLOAT_EQ(f.position.x, 540);
    EXPECT_FLOAT_EQ(f.position.y, 1440);
    feed({finger(SDL_FINGERUP, 0.5f, 0.25f)});
    f = frame();
    EXPECT_TRUE(f.released);
    EXPECT_FALSE(f.held); // the made-up mouse press does not keep it held
    feed({mouseButton(false, 270, 240, SDL_TOUCH_MOUSEID)});
    f = frame();
    EXPECT_FALSE(f.pressed);
    EXPECT_FALSE(f.released);
}

TEST_F(WindowEventsTest, TouchMadeUpFromTheMouseIsIgnored) {
    feed({mouseButton(true, 100, 900), finger(SDL_FINGERDOWN, 0.2f, 0.9f, 0, SDL_MOUSE_TOUCHID)});
    EXPECT_TRUE(frame().pressed);
    feed({mouseButton(false, 100, 900)});
    Frame f = frame();
    EXPECT_TRUE(f.released);
    EXPECT_FALSE(f.held);
    feed({finger(SDL_FINGERUP, 0.2f, 0.9f, 0, SDL_MOUSE_TOUCHID)});
    f = frame();
    EXPECT_FALSE(f.released);
    EXPECT_FALSE(f.pressed);
}

TEST_F(WindowEventsTest, OnlyTheFirstFingerSteersAndOnlyTheLeftButtonCounts) {
    feed({mouseButton(true, 10, 10, 0, SDL_BUTTON_RIGHT)});
    EXPECT_FALSE(frame().held);
    feed({finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2)});
    Frame f = frame();
    EXPECT_TRUE(f.held);
    EXPECT_FLOAT_EQ(f.position.x, 540);
    feed({finger(SDL_FINGERUP, 0.9f, 0.9f, 2)});
    EXPECT_TRUE(frame().held); // the second finger's lift changes nothing
    feed({finger(SDL_FINGERMOTION, 0.25f, 0.5f, 1), finger(SDL_FINGERUP, 0.25f, 0.5f, 1)});
    f = frame();
    EXPECT_TRUE(f.released);
    EXPECT_FLOAT_EQ(f.position.x, 270);
}

TEST_F(WindowEventsTest, SpaceBarPressesAtTheLastPointerPositionAndIgnoresRepeats) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 135;
    move.motion.y = 720;
    feed({move, key(true, SDLK_SPACE)});
    Frame f = frame();
    EXPECT_TRUE(f.pressed);
    EXPECT_FLOAT_EQ(f.position.x, 270);
    EXPECT_FLOAT_EQ(f.position.y, 480);
    feed({key(true, SDLK_SPACE, true), key(true, SDLK_a)});
    f = frame();
    EXPECT_FALSE(f.pressed);
    EXPECT_TRUE(f.held);
    // Mouse and space together: held until both let go.
    feed({mouseButton(true, 135, 720), key(false, SDLK_SPACE)});
    EXPECT_TRUE(frame().held);
    feed({mouseButton(false, 135, 720)});
    EXPECT_TRUE(frame().released);
}

TEST_F(WindowEventsTest, PositionsGoThroughTheLetterboxOfAResizedWindow) {
    feed({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 960)}); // bars of 230 px left and right
    feed({mouseButton(true, 230, 0)});
    Frame f = frame();
    EXPECT_NEAR(f.position.x, 0, 1e-3);
    EXPECT_NEAR(f.position.y, 1920, 1e-3);
}

TEST_F(WindowEventsTest, BackgroundMinimiseAndRestorePauseAndResumeTheAppAndQuitStops) {
    Paused* probe = nullptr;
    engine.registerScene(0, "t", [&](Scene& s) { probe = s.createObject("p")->addComponent<Paused>(); });
    engine.loadSceneImmediately(0);
    feed({mouseButton(true, 10, 10)});
    frame();
    SDL_Event bg{}, fg{}, quit{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    quit.type = SDL_QUIT;
    feed({bg});
    EXPECT_TRUE(engine.appPaused());
    EXPECT_TRUE(frame().released); // a hold does not survive going away
    feed({fg, windowEvent(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_TRUE(engine.appPaused());
    feed({windowEvent(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_FALSE(engine.appPaused());
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(engine.quitRequested());
    feed({quit});
    EXPECT_TRUE(engine.quitRequested());
}

// The pause holds while any reason does (a hidden tab that also lost focus stays paused until
// both are over), and the engine hears one pause and one resume however many reasons overlap.
TEST_F(WindowEventsTest, TheAppStaysPausedWhileAnyReasonHolds) {
    Paused* probe = nullptr;
    engine.registerScene(0, "t", [&](Scene& s) { probe = s.createObject("p")->addComponent<Paused>(); });
    engine.loadSceneImmediately(0);
    frame();
    struct Step {
        Uint8 event;
        bool paused;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true},  {SDL_WINDOWEVENT_HIDDEN, true},   {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_SHOWN, true},       {SDL_WINDOWEVENT_RESTORED, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_HIDDEN, true},      {SDL_WINDOWEVENT_SHOWN, false},   {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_MAXIMIZED, false},
    };
    for (const Step& s : steps) {
        feed({windowEvent(s.event)});
        EXPECT_EQ(engine.appPaused(), s.paused) << "after window event " << int(s.event);
        EXPECT_EQ(events.pauseRule().paused(), s.paused);
    }
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false, true, false, true, false}));
}

// A browser tab reports its hiding outside SDL's events; a focus event meanwhile must not resume.
TEST_F(WindowEventsTest, AHiddenTabReportedByThePageStaysPausedUntilItShowsAgain) {
    engine.registerScene(0, "t", [](Scene&) {});
    engine.loadSceneImmediately(0);
    frame();
    events.setHidden(true, engine);
    EXPECT_TRUE(engine.appPaused());
    feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(engine.appPaused());
    events.setHidden(false, engine);
    EXPECT_FALSE(engine.appPaused());
}

TEST_F(WindowEventsTest, AGamepadsButtonAndTriggersSteerLikeTheSpaceBar) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 135;
    move.motion.y = 720;
    feed({move, padButton(true, 3)});
    Frame f = frame();
    EXPECT_TRUE(f.pressed);
    EXPECT_FLOAT_EQ(f.position.x, 270);
    feed({padButton(true, 3, SDL_CONTROLLER_BUTTON_B), padButton(false, 3, SDL_CONTROLLER_BUTTON_B)});
    EXPECT_TRUE(frame().held); // other buttons neither press nor let go
    feed({padButton(false, 3)});
    EXPECT_TRUE(frame().released);

    // A trigger presses past half way and lets go only below a fifth.
    struct Step {
        Sint16 value;
        bool held;
    } steps[] = {{10000, false}, {20000, true}, {10000, true}, {3000, false}, {32767, true}, {0, false}};
    for (const auto& s : steps) {
        feed({trigger(3, s.value)});
        EXPECT_EQ(frame().held, s.held) << s.value;
    }

    // Two pads and the left trigger: held until the last lets go; a pad pulled out lets go.
    feed({trigger(3, 32767, SDL_CONTROLLER_AXIS_TRIGGERLEFT), padButton(true, 4)});
    EXPECT_TRUE(frame().pressed);
    feed({padRemoved(3)});
    EXPECT_TRUE(frame().held);
    feed({padRemoved(4)});
    EXPECT_TRUE(frame().released);
    feed({trigger(7, 200, SDL_CONTROLLER_AXIS_LEFTX), trigger(7, 32767, SDL_CONTROLLER_AXIS_LEFTY)});
    EXPECT_FALSE(frame().held); // sticks do not steer
}

TEST_F(WindowEventsTest, F11FlipsTheFullScreenWishOncePerPress) {
    EXPECT_FALSE(engine.fullscreen());
    feed({key(true, SDLK_F11)});
    EXPECT_TRUE(engine.fullscreen());
    feed({key(true, SDLK_F11, true), key(false, SDLK_F11)});
    EXPECT_TRUE(engine.fullscreen());
    EXPECT_FALSE(frame().held);
    feed({key(true, SDLK_F11)});
    EXPECT_FALSE(engine.fullscreen());
}
