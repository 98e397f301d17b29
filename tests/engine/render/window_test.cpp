// The window under SDL's dummy video driver: what it starts, and when.
#include "engine/core/core.hpp"
#include "engine/render/window.hpp"
#include "support/scoped_env.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

bool padsRunning() { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; }

// Scanning for pads is the slowest part of opening a window, so it waits for the first frame;
// pads plugged in before then still arrive, as device events of the first pump that runs it.
TEST(Window, GamepadsStartWithTheFirstPumpAfterTheFirstFrameAndStopWithTheWindow) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    sd::Window::Config config;
    config.hidden = true;
    auto window = sd::Window::open(config);
    ASSERT_TRUE(window) << SDL_GetError();
    EXPECT_FALSE(padsRunning()) << "opening the window scanned for pads";

    sd::Engine engine;
    window->pumpEvents(engine);
    EXPECT_FALSE(padsRunning()) << "the pump before the first frame scanned for pads";
    engine.frame(sd::Engine::kHeadlessFrame);
    window->pumpEvents(engine);
    EXPECT_TRUE(padsRunning()) << SDL_GetError();
    window->pumpEvents(engine); // started once: a second start would need a second quit
    window.reset();
    EXPECT_FALSE(padsRunning());
}

} // namespace
