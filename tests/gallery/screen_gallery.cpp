// The screen gallery: draws every screen state in every language at each output aspect, and
// frame strips of the motions (a panel coming in, a crash, a perfect entry), as PNGs for a person
// to review.
//
//   screen_gallery OUT_DIR [--state NAME] [--lang CODE] [--aspect NAME] [--no-strips]
//
// Files: OUT_DIR/<aspect>/<lang>/<state>.png and OUT_DIR/strips/<lang>/<motion>.png.
#include "support/screen_states.hpp"
#include "support/temp_dir.hpp"

#include "gameplay/player.hpp"

#include "engine/core/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Args {
    fs::path out;
    std::string state, lang, aspect;
    bool strips = true;
};

bool shot(PlayHarness& h, const ScreenAspect& aspect, const fs::path& file) {
    auto backend = sd::SdlBackend::offscreen(aspect.width, aspect.height);
    if (!backend) return false;
    sd::RenderSystem render(std::move(backend));
    render.drawFrame(h.engine());
    fs::create_directories(file.parent_path());
    return render.saveScreenshot(file.string());
}

// Frames side by side, half size, `every` frames apart.
bool strip(PlayHarness& h, int frames, int every, const fs::path& file) {
    const ScreenAspect& window = screenAspects().front();
    const int w = window.width / 2, hgt = window.height / 2;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, w * frames, hgt, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return false;
    const TempDir scratch("sd-gallery");
    const fs::path tmp = scratch.file("frame.png");
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        if (i > 0) h.step(every);
        ok = shot(h, window, tmp);
        SDL_Surface* frame = ok ? IMG_Load(tmp.string().c_str()) : nullptr;
        if (!frame) {
            ok = false;
            break;
        }
        SDL_Rect to{i * w, 0, w, hgt};
        SDL_BlitScaled(frame, nullptr, sheet, &to);
        SDL_FreeSurface(frame);
    }
    if (ok) {
        fs::create_directories(file.parent_path());
        ok = IMG_SavePNG(sheet, file.string().c_str()) == 0;
    }
    SDL_FreeSurface(sheet);
    return ok;
}

// A motion: where it starts from and how it gets going.
struct Motion {
    std::string name, state;
    std::function<bool(PlayHarness&)> begin; // up to the frame before the motion
    int frames, every;
};

std::vector<Motion> motions() {
    return {
        {"panel_opening", "ready_with_cards", [](PlayHarness& h) { return h.tap("SettingsButton"); }, 8, 3},
        {"crash", "flight_low",
         [](PlayHarness& h) {
             Player* p = h.component<Player>();
             if (!p) return false;
             p->die();
             return true;
         },
         10, 4},
        {"perfect_entry", "flight_low",
         [](PlayHarness& h) {
             Player* p = h.component<Player>();
             if (!p) return false;
             int32_t before = p->totalPerfectDives;
             return h.stepUntil([&] { return p->totalPerfectDives > before; }, 20 * 60);
         },
         8, 3},
    };
}

int run(const Args& a) {
    int failures = 0, written = 0;
    for (const std::string& lang : shippedLanguages()) {
        if (!a.lang.empty() && lang != a.lang) continue;
        for (const ScreenState& state : screenStates()) {
            if (!a.state.empty() && state.name != a.state) continue;
            std::string error;
            auto h = openScreenState(state, lang, error);
            if (!h) {
                std::cerr << error << "\n";
                ++failures;
                continue;
            }
            for (const ScreenAspect& aspect : screenAspects()) {
                if (!a.aspect.empty() && aspect.name != a.aspect) continue;
                fs::path file = a.out / aspect.name / lang / (state.name + ".png");
                if (shot(*h, aspect, file)) ++written;
                else {
                    std::cerr << "could not draw " << file << "\n";
                    ++failures;
                }
            }
        }
        if (!a.strips) continue;
        for (const Motion& m : motions()) {
            if (!a.state.empty() && m.state != a.state && m.name != a.state) continue;
            std::string error;
            auto h = openScreenState(*findScreenState(m.state), lang, error);
            fs::path file = a.out / "strips" / lang / (m.name + ".png");
            if (h && m.begin(*h) && strip(*h, m.frames, m.every, file)) ++written;
            else {
                std::cerr << "could not draw the strip " << file << " " << error << "\n";
                ++failures;
            }
        }
    }
    std::cout << "Screen gallery: " << written << " pictures in " << a.out.string() << "\n";
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Args a;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (args[i] == "--state") a.state = value();
        else if (args[i] == "--lang") a.lang = value();
        else if (args[i] == "--aspect") a.aspect = value();
        else if (args[i] == "--no-strips") a.strips = false;
        else if (a.out.empty() && args[i][0] != '-') a.out = args[i];
        else {
            std::cerr << "unknown argument " << args[i] << "\n";
            return 2;
        }
    }
    if (a.out.empty()) {
        std::cerr << "usage: screen_gallery OUT_DIR [--state NAME] [--lang CODE] [--aspect NAME] [--no-strips]\n";
        return 2;
    }
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    sd::Log::setLevel(sd::LogLevel::Error);
    return run(a);
}
