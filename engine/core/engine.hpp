#pragma once
// Engine: the frame loop, the frame clock, the scene list and the systems (physics, tweens,
// rendering, audio, store) that plug into the loop. One frame runs, in this order:
//   1. input latched, systems' beginFrame, main-thread posts delivered (services' answers)
//   2. a pending scene load (the old scene's objects are discarded, the new one is built)
//   3. first-frame hooks (start) of components that have not had one, in execution order
//   4. fixed physics steps of scaled time, each with its contact and trigger reports
//   5. update of every started, enabled, active component, in execution order, over a list
//      taken before the first update (objects created meanwhile start next frame)
//   6. routines, then timed invocations
//   7. systems' animate (tweens, particles, animators)
//   8. late update
//   9. systems' render
//  10. deferred destruction, systems' endFrame
// The frame count grows at the start of a frame: during the first frame it reads 1.
// Headless runs step exactly 1/60 s per frame.
#include "engine/core/input.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace sd {

class Engine;

// A part of the engine that takes its turn in the frame loop.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame(Engine&) {}
    virtual void fixedStep(Engine&, float /*dt*/) {}
    virtual void animate(Engine&, float /*dt*/, float /*unscaledDt*/) {}
    virtual void render(Engine&) {}
    virtual void endFrame(Engine&) {}
    virtual void sceneUnloading(Engine&, Scene&) {}
    virtual void sceneLoaded(Engine&, Scene&) {}
    virtual void appPaused(Engine&, bool /*paused*/) {}
    virtual void shutdown(Engine&) {}
};

class Engine {
public:
    static constexpr double kHeadlessFrame = 1.0 / 60.0;

    struct Config {
        uint64_t seed = 1;
        double fixedDeltaTime = 1.0 / 60.0;
    };

    Engine() : Engine(Config{}) {}
    explicit Engine(Config config);
    Engine(const Engine&) = delete;
    ~Engine();

    // The engine the game code talks to (the most recently created live one).
    static Engine* current();

    // Scenes by build index.
    using SceneBuilder = std::function<void(Scene&)>;
    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    void loadScene(int buildIndex);          // between frames, at the start of the next one
    void loadSceneImmediately(int buildIndex); // for boot and tests; never from game code
    Scene* scene() const { return m_scene.get(); }
    Scene& persistentScene() { return *m_persistent; }
    int sceneLoadCount() const { return m_sceneLoads; }
    bool hasScene(int buildIndex) const { return m_builders.count(buildIndex) != 0; }

    // Frames.
    void frame(double unscaledDelta = kHeadlessFrame);
    void runFrames(int count, double unscaledDelta = kHeadlessFrame);

    // Clock.
    double time() const { return m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    float deltaTime() const { return m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    uint64_t frameCount() const { return m_frameCount; }
    int targetFrameRate() const { return m_targetFrameRate; }
    void setTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    double fixedDeltaTime() const { return m_fixedDeltaTime; }

    Input& input() { return m_input; }
    RandomSource& random() { return m_random; }

    // App lifecycle.
    void setAppPaused(bool paused);
    bool appPaused() const { return m_appPaused; }
    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }
    // Full screen as the player last asked for it (F11, the settings panel); a window follows it
    // between frames, a headless run only keeps the wish.
    void setFullscreen(bool on) { m_fullscreen = on; }
    bool fullscreen() const { return m_fullscreen; }
    // Systems' shutdown hooks (store flush); runs once, also from the destructor.
    void shutdown();

    // Systems, owned by the engine, run in the order added.
    template <class T, class... Args> T* addSystem(Args&&... args);
    // A system made elsewhere (on a worker during start-up, say) joins as addSystem's would.
    template <class T> T* adoptSystem(std::unique_ptr<T> system);
    template <class T> T* system() const;

    // Queues work for the main thread (safe from any thread); delivered at the next frame start.
    void post(std::function<void()> work);
    void deliverPosts();

    // Lookups over the current scene and the persistent objects.
    SceneObject* find(std::string_view name) const;
    SceneObject* findIncludingInactive(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    template <class T> T* findComponent(bool includeInactive = false) const;

    // Moves a root object into the persistent scene.
    void keepAcrossLoads(SceneObject* root);

private:
    void processSceneLoad();
    void runStarts();
    void takeSnapshot();

    static inline Engine* s_current = nullptr;
    Engine* m_previous = nullptr;

    std::map<int, std::pair<std::string, SceneBuilder>> m_builders;
    std::unique_ptr<Scene> m_persistent;
    std::unique_ptr<Scene> m_scene;
    int m_pendingLoad = -1;
    int m_sceneLoads = 0;

    double m_time = 0, m_unscaledTime = 0, m_fixedAccumulator = 0;
    float m_deltaTime = 0, m_unscaledDeltaTime = 0, m_timeScale = 1;
    double m_fixedDeltaTime;
    uint64_t m_frameCount = 0;
    int m_targetFrameRate = 60;

    Input m_input;
    RandomSource m_random;
    bool m_appPaused = false, m_quit = false, m_shutDown = false, m_fullscreen = false;

    std::vector<std::unique_ptr<EngineSystem>> m_systems;
    std::vector<Component*> m_snapshot;
    std::vector<Component*> m_updaters, m_lateUpdaters; // of the snapshot, those with an update of their own

    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posts, m_postsRunning;
};

template <class T>
T* Engine::adoptSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    m_systems.push_back(std::move(system));
    return raw;
}

template <class T, class... Args>
T* Engine::addSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    m_systems.push_back(std::move(s));
    return raw;
}

template <class T>
T* Engine::system() const {
    for (auto& s : m_systems)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

template <class T>
T* Engine::findComponent(bool includeInactive) const {
    if (auto* t = m_persistent->findComponent<T>(includeInactive)) return t;
    return m_scene ? m_scene->findComponent<T>(includeInactive) : nullptr;
}

// Static views of the current engine, for game code.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static uint64_t frameCount();
};

struct SceneManager {
    static void loadScene(int buildIndex);
    static int activeSceneIndex();
};

} // namespace sd
