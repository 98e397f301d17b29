#pragma once
// An engine with a render system on a small offscreen software renderer, and a pixel reader.
#include "engine/core/core.hpp"
#include "engine/render/render.hpp"
#include "engine/render/sdl_backend.hpp"
#include "support/temp_dir.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace sdtest {

struct Pixel {
    int r = 0, g = 0, b = 0;
    bool near(sd::Color c, int tolerance = 12) const {
        return std::abs(r - int(c.r * 255)) <= tolerance && std::abs(g - int(c.g * 255)) <= tolerance &&
               std::abs(b - int(c.b * 255)) <= tolerance;
    }
};

inline Pixel readPixel(sd::RenderSystem& rs, int x, int y) {
    auto* sdl = dynamic_cast<sd::SdlBackend*>(&rs.backend());
    Uint32 value = 0;
    SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(sdl->sdlRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
    return {int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)};
}

inline std::string tempPath(const std::string& name) {
    static const TempDir dir("sd-render");
    return dir.file(name);
}

// 270 x 480: a quarter of the canvas each way, so one output pixel is four canvas pixels.
struct RenderFixture : ::testing::Test {
    sd::Engine engine;
    sd::RenderSystem* rs = nullptr;
    static constexpr int kWidth = 270, kHeight = 480;

    void SetUp() override {
        auto backend = sd::SdlBackend::offscreen(kWidth, kHeight);
        ASSERT_TRUE(backend);
        rs = engine.addSystem<sd::RenderSystem>(std::move(backend));
    }
    sd::Scene& load(sd::Engine::SceneBuilder builder) {
        engine.registerScene(0, "test", std::move(builder));
        engine.loadSceneImmediately(0);
        return *engine.scene();
    }
    // A camera at the origin showing 10 world units of height: 48 output pixels per unit.
    static sd::Camera* addCamera(sd::Scene& s, sd::Color background = sd::Color::hex(0x102030)) {
        auto* cam = s.createObject("Main Camera")->addComponent<sd::Camera>();
        cam->object().setTag("MainCamera");
        cam->setOrthographicSize(5);
        cam->setBackgroundColor(background);
        return cam;
    }
    Pixel at(int x, int y) { return readPixel(*rs, x, y); }
};

} // namespace sdtest
