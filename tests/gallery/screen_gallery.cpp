// The screen gallery: draws every screen state in every language at each output aspect, and
// frame strips of the motions (panels coming in and going out, a crash, a perfect entry, the
// house ad playing), as PNGs for a person to review.
//
//   screen_gallery OUT_DIR [--state NAME] [--lang CODE] [--aspect NAME] [--no-strips]
//
// Files: OUT_DIR/<aspect>/<lang>/<state>.png and OUT_DIR/strips/<lang>/<motion>.png.
#include "support/screen_states.hpp"
#include "support/temp_dir.hpp"

#include "gameplay/player.hpp"

#include "engine/physics/physics.hpp"

#include "engine/core/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <deque>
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

// One frame at the window's size, as a surface.
SDL_Surface* frameShot(PlayHarness& h) {
    const TempDir scratch("sd-gallery");
    const fs::path tmp = scratch.file("frame.png");
    return shot(h, screenAspects().front(), tmp) ? IMG_Load(tmp.string().c_str()) : nullptr;
}

// A motion: where it starts from and how it gets going. With a `moment` (the impact of a crash),
// the strip holds `lead` frames from before it, so the moment reads against what came before.
struct Motion {
    std::string name, state;
    std::function<bool(PlayHarness&)> begin; // up to the frame before the motion
    int frames, every;
    std::function<bool(PlayHarness&)> moment = {};
    int lead = 0;
};

// Frames side by side, half size, `every` frames apart.
bool strip(PlayHarness& h, const Motion& m, const fs::path& file) {
    const ScreenAspect& window = screenAspects().front();
    const int w = window.width / 2, hgt = window.height / 2;
    std::deque<SDL_Surface*> taken;
    auto release = [&] {
        for (SDL_Surface* f : taken) SDL_FreeSurface(f);
        taken.clear();
    };
    auto take = [&] {
        SDL_Surface* f = frameShot(h);
        if (f) taken.push_back(f);
        return f != nullptr;
    };
    if (m.moment) {
        // Every frame until the moment, keeping the last few `every` apart.
        const size_t keep = size_t(m.lead * m.every + 1);
        for (int i = 0;; ++i) {
            if (!take()) return release(), false;
            if (taken.size() > keep) {
                SDL_FreeSurface(taken.front());
                taken.pop_front();
            }
            if (m.moment(h)) break;
            if (i > 20 * 60) return release(), false;
            h.step();
        }
        std::deque<SDL_Surface*> spaced;
        for (size_t i = 0; i < taken.size(); ++i) {
            if ((taken.size() - 1 - i) % size_t(m.every) == 0) spaced.push_back(taken[i]);
            else SDL_FreeSurface(taken[i]);
        }
        taken.swap(spaced);
    } else if (!take()) {
        return false;
    }
    while (int(taken.size()) < m.frames) {
        h.step(m.every);
        if (!take()) return release(), false;
    }
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, w * int(taken.size()), hgt, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = sheet != nullptr;
    for (size_t i = 0; i < taken.size() && ok; ++i) {
        SDL_Rect to{int(i) * w, 0, w, hgt};
        ok = SDL_BlitScaled(taken[i], nullptr, sheet, &to) == 0;
    }
    release();
    if (ok) {
        fs::create_directories(file.parent_path());
        ok = IMG_SavePNG(sheet, file.string().c_str()) == 0;
    }
    if (sheet) SDL_FreeSurface(sheet);
    return ok;
}

// Puts an airplane across the craft's path `seconds` ahead: the crash comes by the game's own rules.
bool airplaneAhead(PlayHarness& h, float seconds) {
    Player* p = h.component<Player>();
    sd::SceneObject* plane = h.find("airplane");
    if (!p || !plane) return false;
    sd::Vec3 at = p->transform().position();
    sd::Vec2 v = p->rb->velocity();
    plane->transform().setPosition({at.x + v.x * seconds, at.y + v.y * seconds + 0.4f, at.z});
    return true;
}

std::vector<Motion> motions() {
    return {
        {"panel_opening", "ready_with_cards", [](PlayHarness& h) { return h.tap("SettingsButton"); }, 8, 3},
        // Every other frame of the way out, the last with the panel gone.
        {"panel_closing", "settings", [](PlayHarness& h) { return h.tap("SettingsCloseButton"); }, 8, 2},
        {"new_skin_closing", "new_skin", [](PlayHarness& h) { return h.tap("NewSkinLater"); }, 8, 2},
        {"offline_closing", "offline_earnings", [](PlayHarness& h) { return h.tap("CollectButton"); }, 8, 2},
        {"rating_closing", "rating_prompt", [](PlayHarness& h) { return h.tap("rating_secondary"); }, 8, 2},
        {"video_closing", "video_overlay", [](PlayHarness& h) { return h.tap("VaroshAdClose"); }, 8, 2},
        // From a few frames before the craft meets the airplane: the flight, the impact, the panel.
        {"crash", "flight_low", [](PlayHarness& h) { return airplaneAhead(h, 0.3f); }, 12, 2,
         [](PlayHarness& h) {
             Player* p = h.component<Player>();
             return p && p->dieText && p->dieText->activeSelf();
         },
         3},
        // The house ad's video playing, a fifth of a second apart.
        {"video_playing", "video_overlay", [](PlayHarness&) { return true; }, 10, 12},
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
            if (h && m.begin(*h) && strip(*h, m, file)) ++written;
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
