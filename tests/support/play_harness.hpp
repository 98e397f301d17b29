#pragma once
// PlayHarness: boots the real program headless on a temporary data folder, with recording
// platform doubles (haptics, URLs, reachability, clock, locales) and a recording ear on the
// audio, loads a level, steps frames, drives the pointer and reads what the game did: objects,
// the store, sounds and the analytics events exactly as sent.
#include "app/options.hpp"
#include "app/program.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "temp_dir.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HarnessOptions {
    int scene = 1;
    uint64_t seed = 1;
    std::string ads = "fill";
    bool offline = false;
    std::string controlScheme = "free";
    std::string lang = "en";
    std::string settingsFile;
    // Writes the store before the program starts (a returning player, a damaged value).
    std::function<void(sd::PrefsStore&)> seedStore;
    // Writes files into the data folder before the program starts (a kept server copy).
    std::function<void(const std::string& dataDir)> seedDataDir;
};

class PlayHarness {
public:
    explicit PlayHarness(HarnessOptions options = {});
    ~PlayHarness();
    PlayHarness(const PlayHarness&) = delete;

    sd::Engine& engine() { return m_program->engine(); }
    Program& program() { return *m_program; }
    sd::TestPlatform& platform() { return *m_platform; }
    sd::PrefsStore& store();
    sd::AudioRecorder& sounds() { return *m_sounds; }
    const std::string& dataDir() const { return m_dataDir; }

    void step(int frames = 1);
    // Steps until the condition holds or the frame budget runs out; true when it held.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames);

    sd::SceneObject* find(std::string_view name);
    template <class T> T* component(std::string_view name) {
        sd::SceneObject* o = find(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    template <class T> T* component() { return engine().findComponent<T>(true); }

    // The pointer, in canvas pixels (1080 x 1920, origin bottom left). A hold lasts until release.
    void hold(sd::Vec2 position = {540, 700});
    void release();
    // Presses and releases over the UI object (two frames); false when it has no screen rect.
    bool tap(std::string_view objectName);

    // Every analytics line written so far, in order ({"event", "params", "kind", ...}).
    std::vector<nlohmann::json> analytics() const;
    std::vector<nlohmann::json> events(std::string_view name) const;

private:
    TempDir m_folder;
    const std::string& m_dataDir;
    std::unique_ptr<sd::TestPlatform> m_platform;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<sd::AudioRecorder> m_sounds;
    sd::Vec2 m_pointer{540, 700};
    sd::LogLevel m_savedLogLevel;
};
