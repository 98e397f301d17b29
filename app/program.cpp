#include "app/program.hpp"

#include "app/demo_level.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/prefs_store.hpp"

#include <SDL.h>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

struct Program::Parts {
    std::unique_ptr<sd::Engine> engine;
};

Program::Program(Options options) : m_options(std::move(options)), m_parts(std::make_unique<Parts>()) {}

Program::~Program() {
    if (m_parts->engine) m_parts->engine->shutdown();
}

sd::Engine& Program::engine() { return *m_parts->engine; }

std::string Program::assetsDir() const {
    if (const char* env = std::getenv("SPLASHDOWN_ASSETS")) return env;
    return std::string(SPLASHDOWN_SOURCE_DIR) + "/assets";
}

std::string resolveDataDir(const std::string& requested) {
    std::string dir = requested;
    if (dir.empty()) {
        char* pref = SDL_GetPrefPath("splashdown", "splashdown");
        if (!pref) throw StartupError(std::string("no data folder: ") + SDL_GetError());
        dir = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) throw StartupError("cannot use the data folder " + dir + ": " + ec.message());
    return fs::absolute(dir).string();
}

void Program::boot() {
    sd::LogLevel level;
    if (!sd::Log::parseLevel(m_options.logLevel, level)) throw StartupError("unknown log level " + m_options.logLevel);
    sd::Log::setLevel(level);
    m_dataDir = resolveDataDir(m_options.dataDir);
    sd::Log::attachFile(m_dataDir + "/splashdown.log");

    sd::Engine::Config config;
    config.seed = m_options.seed;
    m_parts->engine = std::make_unique<sd::Engine>(config);
    sd::Engine& e = *m_parts->engine;
    e.addSystem<sd::PrefsStore>(m_dataDir);
    registerDemoLevel(e);
    e.loadSceneImmediately(e.hasScene(m_options.scene) ? m_options.scene : 0);
}

void Program::frame(double seconds) { m_parts->engine->frame(seconds); }

int Program::runHeadless() {
    sd::Engine& e = engine();
    int frames = m_options.frames >= 0 ? m_options.frames : 600;
    for (int i = 0; i < frames && !e.quitRequested(); ++i) frame(sd::Engine::kHeadlessFrame);
    std::cout << "Splashdown ran " << e.frameCount() << " frames headless (" << e.frameCount() / 60.0
              << " s of game time) in scene " << e.scene()->buildIndex() << " \"" << e.scene()->name() << "\".\n";
    printDemoAccount(e, std::cout);
    e.shutdown();
    return 0;
}

int Program::runWindowed() { return runHeadless(); }
