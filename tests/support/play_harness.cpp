/*
 * Seeds a data folder, boots the program on it and then drives it frame by frame through the
 * engine's input. Results are read back from live objects, the store, the recorder and the
 * analytics file, which is parsed afresh on each call.
 */
#include "play_harness.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/ui/ui_element.hpp"

#include <fstream>

PlayHarness::PlayHarness(HarnessOptions o) : m_dataDir(m_folder.path), m_savedLogLevel(sd::Log::level()) {
    m_platform = std::make_unique<sd::TestPlatform>();
    m_platform->reachability.setReachable(!o.offline);
    m_platform->locales.set({o.lang});
    // The inner scope destroys the seeding store, already flushed, before the program is created
    // on the same folder.
    if (o.seedStore) {
        sd::PrefsStore seed(m_dataDir);
        o.seedStore(seed);
        seed.flush();
    }
    if (o.seedDataDir) o.seedDataDir(m_dataDir);
    Options options;
    options.headless = true;
    options.systemPlatform = false;
    options.seed = o.seed;
    options.dataDir = m_dataDir;
    options.scene = o.scene;
    options.ads = o.ads;
    options.offline = o.offline;
    options.controlScheme = o.controlScheme;
    options.lang = o.lang;
    options.settingsFile = o.settingsFile;
    options.analyticsOut = m_dataDir + "/analytics.jsonl";
    m_program = std::make_unique<Program>(options);
    m_program->boot();
    // The recorder attaches to the audio system, so it can only be made once boot has run.
    m_sounds = std::make_unique<sd::AudioRecorder>(*engine().system<sd::AudioSystem>());
}

PlayHarness::~PlayHarness() {
    // Torn down in reverse order of creation: the recorder refers to a system owned by the
    // program's engine.
    m_sounds.reset();
    m_program.reset();
    m_platform.reset();
    sd::Log::setLevel(m_savedLogLevel); // the program set its own level at boot
}

sd::PrefsStore& PlayHarness::store() { return *engine().system<sd::PrefsStore>(); }

void PlayHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) m_program->frame(sd::Engine::kHeadlessFrame);
}

bool PlayHarness::stepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        step();
    }
    // The condition gets one last look after the final step; with maxFrames 0 it is checked once
    // and nothing moves.
    return condition();
}

sd::SceneObject* PlayHarness::find(std::string_view name) { return engine().findIncludingInactive(name); }

void PlayHarness::hold(sd::Vec2 position) {
    m_pointer = position;
    engine().input().pointerDown(position);
}

void PlayHarness::release() { engine().input().pointerUp(m_pointer); }

bool PlayHarness::tap(std::string_view objectName) {
    sd::SceneObject* o = engine().find(objectName);
    if (!o) return false;
    auto rect = sd::uiScreenRect(*o);
    if (!rect) return false;
    // A rect at 100, 200 sized 80 by 40 is pressed at 140, 220. The frame between down and up lets
    // the game see the press.
    sd::Vec2 centre{rect->x + rect->w / 2, rect->y + rect->h / 2};
    engine().input().pointerDown(centre);
    step();
    engine().input().pointerUp(centre);
    step();
    return true;
}

std::vector<nlohmann::json> PlayHarness::analytics() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(m_dataDir + "/analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        // Parses without exceptions, so a line that is not valid JSON is skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

std::vector<nlohmann::json> PlayHarness::events(std::string_view name) const {
    std::vector<nlohmann::json> out;
    for (auto& e : analytics())
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}
