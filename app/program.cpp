#include "app/program.hpp"

#include "app/app_identity.hpp"
#include "app/autopilot.hpp"
#include "app/demo_level.hpp"
#include "app/frame_costs.hpp"
#include "app/icon.hpp"
#include "app/install_paths.hpp"
#include "app/window_state.hpp"
#include "app/play_account.hpp"
#include "levels/scenes.hpp"
#include "presentation/sounds.hpp"
#include "engine/core/core.hpp"
#include "app/pointer_script.hpp"
#include "app/replay.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/platform/worker_thread.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/canvas.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/crash/crash_reporter.hpp"
#include "services/services_startup.hpp"
#include "settings/project_game_settings_interface.hpp"
#include "settings/project_game_settings_scriptable.hpp"
#include "settings/project_server_interface.hpp"
#include "settings/project_ui_interface.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <optional>

#include <SDL.h>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

constexpr int kWindowIconSize = 64;

struct Program::Parts {
    std::unique_ptr<sd::Window> window; // outlives nothing: the back end shares its SDL objects
    std::unique_ptr<sd::Engine> engine;
    std::shared_ptr<sd::FontLibrary> fonts; // from the start of boot until the renderer holds them
    std::shared_ptr<ProjectGameSettingsScriptable> localSettings;
    std::shared_ptr<ServicesRuntime> services;
    sd::Ref<ServicesStartup> startup;
    ReplayRecorder* recorder = nullptr; // --record: an engine system
};

// What the services start from, read from the assets (any thread).
struct Program::ServiceFiles {
    std::string assetsDir;
    nlohmann::json config;
    std::shared_ptr<ProjectGameSettingsScriptable> localSettings;
};

namespace {
nlohmann::json readServiceConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw StartupError("cannot read the service configuration " + path);
    nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (config.is_discarded() || !config.is_object())
        throw StartupError("the service configuration " + path + " is not a JSON object");
    return config;
}

// An asset that cannot be used costs its tuning, not the game: the services start on the
// built-in defaults, which a kept server copy then overrides as usual.
std::shared_ptr<ProjectGameSettingsScriptable> loadLocalSettings(const std::string& path) {
    std::string fault;
    try {
        return ProjectGameSettingsScriptable::load(path);
    } catch (const SettingsAssetError& e) {
        fault = e.what();
    } catch (const std::exception& e) {
        fault = "settings asset \"" + path + "\": " + e.what();
    }
    sd::Log::warn(fault + "; playing on the built-in settings");
    return ProjectGameSettingsScriptable::defaults();
}
} // namespace

Program::Program(Options options) : m_options(std::move(options)), m_parts(std::make_unique<Parts>()) {}

Program::~Program() {
    if (m_parts->engine) m_parts->engine->shutdown();
    // Services stop before the engine they post to goes away.
    if (ServicesStartup* startup = m_parts->startup.get()) startup->runtime.reset();
    m_parts->services.reset();
    m_parts->engine.reset();
}

sd::Engine& Program::engine() { return *m_parts->engine; }
sd::Window* Program::window() { return m_parts->window.get(); }

std::string Program::assetsDir() const {
#ifdef __EMSCRIPTEN__
    return "/assets"; // packed with the page
#endif
    std::string error;
    auto found = install_paths::findAssets(install_paths::executableDir(), SPLASHDOWN_BINARY_DIR,
                                           fs::path(SPLASHDOWN_SOURCE_DIR) / "assets", error);
    if (!found) throw StartupError(error);
    return found->string();
}

std::string resolveDataDir(const std::string& requested) {
    std::string dir = requested;
    if (dir.empty()) {
        char* pref = SDL_GetPrefPath(app_identity::kPrefsOrg, app_identity::kPrefsApp);
        if (!pref) throw StartupError(std::string("no data folder: ") + SDL_GetError());
        dir = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) throw StartupError("cannot use the data folder " + dir + ": " + ec.message());
    return fs::absolute(dir).string();
}

namespace {
long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}
bool probing() {
    static const bool on = std::getenv("SPLASHDOWN_STARTUP_PROBE") != nullptr;
    return on;
}
// bench/startup_timer reads these lines and measures each against the moment it launched us.
// One write each, as the bare program's: the probe should cost the game no more than the floor.
void startupMark(const char* stage) {
    if (probing()) std::fprintf(stderr, "startup-mark %s %lld\n", stage, monotonicNs());
}
} // namespace

void Program::boot() {
    startupMark("boot");
    sd::LogLevel level;
    if (!sd::Log::parseLevel(m_options.logLevel, level)) throw StartupError("unknown log level " + m_options.logLevel);
    sd::Log::setLevel(level);
    // The file is what support reads after the fact: it keeps the info lines the console leaves out.
    sd::Log::setFileLevel(std::min(level, sd::LogLevel::Info));
    m_dataDir = resolveDataDir(m_options.dataDir);
    if (const char* fonts = std::getenv(app_identity::kFontDirVariable)) sd::FontLibrary::setFontFolder(fonts);
    sd::Log::attachFile(install_paths::logFile(m_options.dataDir, m_dataDir).string());
    // The text library, the font files and the glyph lines are made ready on the fonts' thread
    // from here, beside the window, the store and the services, rather than from the renderer's
    // start, which left the first frame waiting for them.
    if (!m_options.headless || !m_options.screenshot.empty()) {
        m_parts->fonts = sd::FontLibrary::shared();
        m_parts->fonts->openInBackground();
    }

    sd::Engine::Config config;
    config.seed = m_options.seed;
    m_parts->engine = std::make_unique<sd::Engine>(config);
    sd::Engine& e = *m_parts->engine;
    if (m_options.systemPlatform)
        sd::Platform::installSystem({.headless = m_options.headless, .offline = m_options.offline});
    if (!m_options.inputScript.empty()) {
        std::string error;
        auto script = PointerScript::load(m_options.inputScript, error);
        if (!script) throw StartupError(error);
        PointerScript::attach(e, std::move(*script));
    }
    startupMark("platform");
    // The window before the store: the store waits on a worker, and the fonts' thread runs beside both.
    const bool audible = !m_options.headless; // a window that fails to open leaves the sound as it was
    // The store's file is read and checked, the analytics queue opened and the services' files
    // read, on a worker while the window opens; should the store fail in any way, it opens here
    // as before, and a fault in the services' files stops the start here as before.
    std::unique_ptr<sd::PrefsStore> store;
    std::optional<ServiceFiles> serviceFiles;
    std::exception_ptr serviceFilesFault;
    sd::WorkerThread storeOpener;
    if (!m_options.headless)
        storeOpener = sd::startWorker("store-open", [this, &store, &serviceFiles, &serviceFilesFault] {
            try {
                store = std::make_unique<sd::PrefsStore>(m_dataDir);
            } catch (...) {
                store.reset();
            }
            try {
                if (m_options.analyticsQueue) EventStore::openAhead(AnalyticsPipeline::queuePath(m_dataDir));
            } catch (...) {
                // the services open it themselves
            }
            try {
                serviceFiles = readServiceFiles();
            } catch (...) {
                serviceFilesFault = std::current_exception();
            }
        });
    std::unique_ptr<sd::RenderBackend> backend = openWindow();
    startupMark("window");
    storeOpener.join();
    if (!store) store = std::make_unique<sd::PrefsStore>(m_dataDir);
    e.adoptSystem(std::move(store));
    if (!m_options.record.empty())
        m_parts->recorder = startRecording(e, m_options, m_options.settingsFile.empty()
                                                             ? assetsDir() + "/settings/game_settings.json"
                                                             : m_options.settingsFile,
                                           m_dataDir);
    e.addSystem<sd::PhysicsWorld>();
    e.addSystem<sd::TweenManager>();
    e.addSystem<sd::AudioSystem>(audible ? sd::AudioSystem::Device::SdlMixer : sd::AudioSystem::Device::Null);
    if (m_options.autoplay) installAutopilot(e);
    startupMark("systems");
    addRenderer(std::move(backend));
    m_parts->fonts.reset();
    startupMark("renderer");
    if (serviceFilesFault) std::rethrow_exception(serviceFilesFault);
    startPublisherServices(serviceFiles ? std::move(*serviceFiles) : readServiceFiles());
    startupMark("services");
    registerScenes(e, LevelOptions{m_options.controlScheme});
    registerDemoLevel(e);
    startupMark("scenes-registered");
    e.loadSceneImmediately(e.hasScene(m_options.scene) ? m_options.scene : 0);
    startupMark("scene-loaded");
}

// A window when one is wanted and can be had; headless runs draw only for a screenshot, on an
// offscreen software surface, so plain headless runs never start SDL video.
std::unique_ptr<sd::RenderBackend> Program::openWindow() {
    sd::Engine& e = *m_parts->engine;
    std::unique_ptr<sd::RenderBackend> backend;
    if (!m_options.headless) {
        sd::Window::Config config;
        config.title = app_identity::kWindowTitle;
        window_state::load(m_dataDir, config);
        e.setFullscreen(config.fullscreen);
        m_parts->window = sd::Window::open(config);
        if (m_parts->window) backend = m_parts->window->createBackend();
        else {
            sd::Log::warn("no window could be opened; running headless");
            m_options.headless = true;
        }
    }
    if (!backend && !m_options.screenshot.empty()) {
        backend = sd::SdlBackend::offscreen(540, 960);
        if (!backend) throw StartupError("cannot draw offscreen for --screenshot");
    }
    return backend;
}

void Program::addRenderer(std::unique_ptr<sd::RenderBackend> backend) {
    sd::Engine& e = *m_parts->engine;
    auto* render = e.addSystem<sd::RenderSystem>(std::move(backend));
    if (probing()) render->setPresentedHook([this, render] {
        reportFirstFrame();
        render->setPresentedHook(nullptr);
    });
}

Program::ServiceFiles Program::readServiceFiles() const {
    ServiceFiles files;
    files.assetsDir = assetsDir();
    files.config = readServiceConfig(files.assetsDir + "/config/services.json");
    files.localSettings = loadLocalSettings(ProjectGameSettingsScriptable::assetPath(files.assetsDir, m_options.settingsFile));
    return files;
}

void Program::startPublisherServices(ServiceFiles files) {
    ServiceContext ctx;
    ctx.engine = m_parts->engine.get();
    ctx.dataDir = m_dataDir;
    ctx.assetsDir = std::move(files.assetsDir);
    ctx.config = std::move(files.config);
    ctx.options.offline = m_options.offline;
    ctx.options.adsMode = m_options.ads;
    ctx.options.settingsUrl = m_options.settingsUrl;
    ctx.options.settingsFile = m_options.settingsFile;
    ctx.options.lang = m_options.lang;
    ctx.options.analyticsOut = m_options.analyticsOut;
    ctx.options.analyticsQueue = m_options.analyticsQueue;
    ctx.options.headless = m_options.headless;
    m_parts->localSettings = std::move(files.localSettings);

    // The start-up object and the three components it calls back into, built as a first scene
    // builds them, on an object that lasts the whole run whichever scene comes first. The
    // services start when it wakes, before any scene's components.
    sd::Engine* engine = m_parts->engine.get();
    sd::Scene& persistent = engine->persistentScene();
    persistent.beginBuild();
    sd::SceneObject* object = persistent.createObject("VaroshStartup");
    auto* settings = object->addComponent<ProjectGameSettingsInterface>();
    settings->m_projectGameSettingsScriptable = m_parts->localSettings;
    auto* server = object->addComponent<ProjectServerInterface>();
    auto* ui = object->addComponent<ProjectUIInterface>();
    auto* startup = object->addComponent<ServicesStartup>();
    startup->context = ctx;
    startup->gameSettingsInterface = settings;
    startup->serverInterface = server;
    startup->uiInterface = ui;
    persistent.endBuild();
    m_parts->startup = startup;
    m_parts->services = startup->runtime;
    if (!m_parts->services) throw StartupError("the publisher services did not start");
    // Crash reporting starts at this object's first frame and lasts for the whole run.
    engine->persistentScene().createObject("CrashReporting")->addComponent<CrashReporter>();
}

void Program::frame(double seconds) {
    sd::Engine& e = *m_parts->engine;
    if (m_parts->recorder) recordFrame(*m_parts->recorder, e, seconds);
    e.frame(seconds);
    // The clips are the longest part of start-up: they are made in the background once the
    // first frame is up (the device is tried by then), and only where they can be heard.
    if (e.frameCount() == 1)
        if (auto* audio = e.system<sd::AudioSystem>(); audio && audio->audible()) prepareGameSounds();
}

bool Program::finishRecording() {
    if (!m_parts->recorder) return false;
    ::finishRecording(*m_parts->recorder, *m_parts->engine);
    return true;
}

void Program::writeScreenshot() {
    if (m_options.screenshot.empty()) return;
    auto* render = engine().system<sd::RenderSystem>();
    if (render && render->saveScreenshot(m_options.screenshot))
        std::cout << "Screenshot of the last frame: " << m_options.screenshot << "\n";
}

int Program::runHeadless() {
    sd::Engine& e = engine();
    // Without a frame count or a script, a headless run is the account: the autopilot plays.
    bool account = m_options.frames < 0 && m_options.inputScript.empty();
    PlayAccount* plays = nullptr;
    if (account) {
        installAutopilot(e);
        plays = e.addSystem<PlayAccount>(m_options.plays);
    }
    long long frames = m_options.frames >= 0 ? m_options.frames : (account ? 60LL * 60 * 3 * (m_options.plays + 1) : 600);
    for (long long i = 0; i < frames && !e.quitRequested(); ++i) frame(sd::Engine::kHeadlessFrame);
    writeScreenshot();
    std::cout << "Splashdown ran " << e.frameCount() << " frames headless (" << e.frameCount() / 60.0
              << " s of game time) in scene " << e.scene()->buildIndex() << " \"" << e.scene()->name() << "\".\n";
    printDemoAccount(e, std::cout);
    if (plays) plays->print(std::cout);
    e.shutdown();
    return 0;
}

// With the probe set to "exit" the process ends at its first frame, so a profile or a peak-memory
// reading covers start-up alone.
void Program::reportFirstFrame() {
    if (!probing()) return;
    std::fprintf(stderr, "first-frame-at-ns %lld\n", monotonicNs());
    if (std::string_view(std::getenv("SPLASHDOWN_STARTUP_PROBE")) == "exit") std::_Exit(0);
}

// One pass of the window loop, the body the browser's per-frame callback also runs: the
// window's events, then a paced frame unless the app is paused. False when no frame ran.
bool Program::windowStep(FrameCosts* costs) {
    sd::Engine& e = engine();
    sd::Window& window = *m_parts->window;
    window.pumpEvents(e);
    if (e.appPaused() || e.quitRequested()) {
        window.restartPacing(); // the first frame back steps one frame, not the whole pause
        return false;
    }
    double seconds = window.pace(e.targetFrameRate());
    if (costs) costs->begin();
    frame(m_options.fixedStep ? sd::Engine::kHeadlessFrame : seconds);
    if (costs) costs->end();
    return true;
}

int Program::runWindowed() {
    if (!m_parts->window) return runHeadless();
    sd::Engine& e = engine();
    sd::Window& window = *m_parts->window;
    long long frames = 0;
    FrameCosts costs;
    while (!e.quitRequested() && (m_options.frames < 0 || frames < m_options.frames)) {
        if (!windowStep(&costs)) {
            if (!e.quitRequested()) window.waitForEvent(e); // paused: asleep until the window changes
            continue;
        }
        // Drawn after the first frame is up, so the icon costs start-up nothing.
        if (++frames == 1) {
            std::vector<uint32_t> icon = iconPixels(kWindowIconSize);
            if (!icon.empty()) window.setIcon(icon.data(), kWindowIconSize);
        }
    }
    window_state::save(m_dataDir, window.place(), window.isFullscreen());
    writeScreenshot();
    e.shutdown();
    return 0;
}
