/*
 * Runs the game frame by frame and owns what a frame works on: the clock, the current and
 * persistent scenes, the systems and the queue of posted work. frame() gathers the components of
 * both scenes into one shared snapshot and tests each again just before calling its hook, because
 * an earlier hook may have destroyed or disabled it. Scene loads and posts are recorded when asked
 * for and carried out near the start of a frame.
 */
#include "engine/core/engine.hpp"

#include "engine/core/log.hpp"

#include <exception>

namespace sd {

// fixedDeltaTime must be above zero: frame() subtracts it until the accumulator falls below it.
Engine::Engine(Config config)
    : m_persistent(std::make_unique<Scene>(*this, -1, "persistent")),
      m_fixedDeltaTime(config.fixedDeltaTime),
      m_random(config.seed) {
    m_previous = s_current;
    s_current = this;
}

Engine::~Engine() {
    // The systems' hooks run while the scenes still exist. The scenes then go before the systems,
    // so component destructors run with the systems still in place.
    shutdown();
    m_scene.reset();
    m_persistent.reset();
    m_systems.clear();
    if (s_current == this) s_current = m_previous;
}

Engine* Engine::current() { return s_current; }

void Engine::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    m_builders[buildIndex] = {std::move(name), std::move(builder)};
}

void Engine::loadScene(int buildIndex) {
    if (!hasScene(buildIndex)) {
        Log::error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // A later request replaces one that has not been carried out yet.
    m_pendingLoad = buildIndex;
}

void Engine::loadSceneImmediately(int buildIndex) {
    loadScene(buildIndex);
    processSceneLoad();
}

void Engine::processSceneLoad() {
    if (m_pendingLoad < 0) return;
    int index = m_pendingLoad;
    // Cleared before the builder runs, so a load requested while building is kept for the next
    // frame.
    m_pendingLoad = -1;
    if (m_scene) {
        for (auto& s : m_systems) s->sceneUnloading(*this, *m_scene);
        m_scene.reset();
    }
    auto& [name, builder] = m_builders.at(index);
    m_scene = std::make_unique<Scene>(*this, index, name);
    ++m_sceneLoads;
    m_scene->beginBuild();
    builder(*m_scene);
    for (auto& s : m_systems) s->sceneLoaded(*this, *m_scene);
    m_scene->endBuild();
}

void Engine::keepAcrossLoads(SceneObject* root) {
    Scene& from = root->scene();
    from.moveRootTo(root, *m_persistent);
}

// Persistent components come first whatever their execution order; the order holds only within
// each scene's part.
void Engine::takeSnapshot() {
    m_snapshot.clear();
    const auto& a = m_persistent->orderedComponents();
    // Headroom: a play that adds a few components does not regrow the list frame after frame.
    size_t needed = a.size() + (m_scene ? m_scene->orderedComponents().size() : 0);
    // With 100 components this reserves 150, so the next 50 fit without a new allocation.
    if (needed > m_snapshot.capacity()) m_snapshot.reserve(needed + needed / 2);
    m_snapshot.insert(m_snapshot.end(), a.begin(), a.end());
    if (m_scene) {
        const auto& b = m_scene->orderedComponents();
        m_snapshot.insert(m_snapshot.end(), b.begin(), b.end());
    }
}

void Engine::runStarts() {
    // Starts can create components that need a start too: they get it next frame.
    takeSnapshot();
    for (Component* c : m_snapshot) {
        // A disabled or inactive component is passed over, not dropped: it is tried again each
        // frame until it can start.
        if (!c->alive() || c->m_started || !c->m_awoken || !c->m_enabled) continue;
        if (!c->object().activeInHierarchy()) continue;
        c->m_started = true;
        c->start();
    }
}

namespace {
// Logs a std::exception and goes on, so one failing job does not stop the rest of its batch.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string(what) + " failed: " + e.what());
    }
}
} // namespace

void Engine::frame(double unscaledDelta) {
    m_unscaledDeltaTime = float(unscaledDelta);
    m_deltaTime = float(unscaledDelta * m_timeScale);
    m_unscaledTime += unscaledDelta;
    m_time += double(m_deltaTime);
    ++m_frameCount; // during a frame, frameCount() is that frame's number (the first is 1)

    m_input.latch();
    for (auto& s : m_systems) s->beginFrame(*this);
    // Posts go before the load, so a scene requested by a post is loaded in this same frame.
    deliverPosts();
    processSceneLoad();

    runStarts();

    m_fixedAccumulator += double(m_deltaTime);
    // The small tolerance lets a step run when rounding leaves the sum just short. A scaled delta
    // of 0.05 with steps of 1/60 runs three and leaves about zero.
    while (m_fixedAccumulator + 1e-7 >= m_fixedDeltaTime) {
        m_fixedAccumulator -= m_fixedDeltaTime;
        for (auto& s : m_systems) s->fixedStep(*this, float(m_fixedDeltaTime));
    }

    // Taken anew, since starts and physics steps may have added components; those have m_started
    // unset and wait for the next frame.
    takeSnapshot();
    m_updaters.clear();
    m_lateUpdaters.clear();
    for (Component* c : m_snapshot) {
        if (c->m_ownUpdate) m_updaters.push_back(c);
        if (c->m_ownLateUpdate) m_lateUpdaters.push_back(c);
    }
    for (Component* c : m_updaters)
        if (c->alive() && c->m_started && c->m_enabled && c->object().activeInHierarchy()) c->update();

    // Being disabled does not stop routines here, and being inactive does not stop the invocations
    // below.
    for (Component* c : m_snapshot)
        if (!c->m_routines.empty() && c->alive() && c->object().activeInHierarchy())
            c->tickRoutines(m_time, m_unscaledTime, m_frameCount);
    for (Component* c : m_snapshot)
        if (!c->m_invokes.empty() && c->alive()) c->tickInvokes(m_time);

    for (auto& s : m_systems) s->animate(*this, m_deltaTime, m_unscaledDeltaTime);

    for (Component* c : m_lateUpdaters)
        if (c->alive() && c->m_started && c->m_enabled && c->object().activeInHierarchy()) c->lateUpdate();

    for (auto& s : m_systems) s->render(*this);

    m_persistent->flushDestroyed();
    if (m_scene) m_scene->flushDestroyed();
    for (auto& s : m_systems) s->endFrame(*this);
}

void Engine::runFrames(int count, double unscaledDelta) {
    for (int i = 0; i < count && !m_quit; ++i) frame(unscaledDelta);
}

// Call it between frames: it refills the snapshot that frame() walks through.
void Engine::setAppPaused(bool paused) {
    if (paused == m_appPaused) return;
    m_appPaused = paused;
    for (auto& s : m_systems) s->appPaused(*this, paused);
    takeSnapshot();
    for (Component* c : m_snapshot)
        if (c->alive() && c->m_awoken && c->object().activeInHierarchy()) c->onAppPause(paused);
}

void Engine::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    for (auto& s : m_systems) s->shutdown(*this);
}

void Engine::post(std::function<void()> work) {
    std::lock_guard lock(m_postMutex);
    m_posts.push_back(std::move(work));
}

void Engine::deliverPosts() {
    {
        std::lock_guard lock(m_postMutex);
        if (m_posts.empty()) return;
        // Swapping under the lock lets the work run without it, so a job may itself call post();
        // what it posts waits for the next delivery.
        m_postsRunning.swap(m_posts);
    }
    for (auto& work : m_postsRunning) guarded("main-thread delivery", work);
    m_postsRunning.clear();
}

SceneObject* Engine::find(std::string_view name) const {
    if (auto* o = m_persistent->find(name)) return o;
    return m_scene ? m_scene->find(name) : nullptr;
}

SceneObject* Engine::findIncludingInactive(std::string_view name) const {
    if (auto* o = m_persistent->findIncludingInactive(name)) return o;
    return m_scene ? m_scene->findIncludingInactive(name) : nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    if (auto* o = m_persistent->findWithTag(tag)) return o;
    return m_scene ? m_scene->findWithTag(tag) : nullptr;
}

// These need a live engine, as they use current() without a test.
float Time::deltaTime() { return Engine::current()->deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::current()->unscaledDeltaTime(); }
double Time::time() { return Engine::current()->time(); }
double Time::unscaledTime() { return Engine::current()->unscaledTime(); }
float Time::timeScale() { return Engine::current()->timeScale(); }
void Time::setTimeScale(float scale) { Engine::current()->setTimeScale(scale); }
uint64_t Time::frameCount() { return Engine::current()->frameCount(); }

void SceneManager::loadScene(int buildIndex) { Engine::current()->loadScene(buildIndex); }
int SceneManager::activeSceneIndex() {
    Scene* s = Engine::current()->scene();
    return s ? s->buildIndex() : -1;
}

} // namespace sd
