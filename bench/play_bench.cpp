// Headless frame cost of a running play with the whole world (coins, drones, airplanes, wave
// tiles, clouds) against the same play with the world's objects taken out, both with the craft
// held under water and with the autopilot flying; allocations per frame counted.
//   bench_play                       the benchmarks
//   bench_play --plays N [--seed S] [--upgrades L]
//                                    the autopilot's account over N seeded plays, one line each,
//                                    from a fresh store (or with every upgrade at level L)
#include "bench/alloc_counter.hpp"

#include "app/autopilot.hpp"
#include "app/program.hpp"
#include "gameplay/player.hpp"

#include "engine/core/core.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What buildGameWorld adds, by name (the camera's follow stays: the play needs it).
bool isWorldPart(const sd::SceneObject& o) {
    const std::string& n = o.name();
    bool root = o.parent() == nullptr;
    return (root && (n.rfind("Coin", 0) == 0 || n.rfind("Drone", 0) == 0 || n == "airplane" ||
                     n.rfind("WaveTile", 0) == 0)) ||
           n == "FarClouds" || n == "NearClouds";
}

// One booted program on a fresh data folder with quiet platform doubles.
struct Session {
    fs::path dir;
    std::unique_ptr<sd::TestPlatform> platform;
    std::unique_ptr<Program> program;
    explicit Session(uint64_t seed, const std::string& name, int upgrades = 0) {
        // Of this process: benchmarks run side by side must not clear each other's folders.
        dir = fs::temp_directory_path() /
              ("splashdown-bench-" + name + "-" + std::to_string(seed) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform = std::make_unique<sd::TestPlatform>();
        if (upgrades > 0) {
            sd::PrefsStore store(dir.string());
            for (const char* key : {"UPGRADE_LEVEL_0", "UPGRADE_LEVEL_1", "UPGRADE_LEVEL_2"}) store.setInt(key, upgrades);
            store.flush();
        }
        Options options;
        options.headless = true;
        options.systemPlatform = false;
        options.dataDir = dir.string();
        options.scene = 1;
        options.seed = seed;
        options.logLevel = "error";
        program = std::make_unique<Program>(options);
        program->boot();
    }
    ~Session() {
        program->engine().shutdown();
        program.reset();
        platform.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    sd::Engine& engine() { return program->engine(); }
    Player* player() { return engine().findComponent<Player>(true); }
    void removeWorld() {
        std::vector<sd::SceneObject*> parts;
        for (sd::Component* c : engine().scene()->orderedComponents())
            if (isWorldPart(c->object())) parts.push_back(&c->object());
        for (sd::SceneObject* o : parts) o->destroy();
        engine().frame();
    }
};

// The craft under water on a heading that keeps it there, the clock running for ever.
void holdUnderWater(Session& s) {
    sd::Engine& e = s.engine();
    e.runFrames(2);
    Player* player = s.player();
    e.input().pointerDown({540, 1100});
    e.runFrames(2);
    e.input().pointerUp({540, 1100});
    player->timerCurrent = 100000;
    player->rb->setRotation(320);
    e.runFrames(240);
}

// The autopilot flying a play from its first touch (the measured frames are most of the play).
void fly(Session& s) {
    installAutopilot(s.engine());
    s.engine().runFrames(2);
}

// Allocations of the main thread per frame, the steady frames apart from those that flushed the
// store or rebuilt the scene (a new play); every thread's (the analytics writer's too) beside.
void measure(benchmark::State& state, Session& s, const char* label) {
    sd::Engine& e = s.engine();
    Player* player = s.player();
    auto* store = e.system<sd::PrefsStore>();
    size_t objectsBefore = e.scene()->objectCount();
    long long allBefore = bench::allThreadsAllocations();
    long long frames = 0, steadyFrames = 0, steady = 0, flushes = 0, flushFrames = 0, rebuilds = 0,
              rebuildFrames = 0;
    // SPLASHDOWN_ALLOC_TRACE=file: the call stacks of the steady frames' allocations, for addr2line.
    const char* tracePath = std::getenv("SPLASHDOWN_ALLOC_TRACE");
    if (tracePath) bench::startTracing();
    for (auto _ : state) {
        uint64_t writes = store ? store->writes() : 0;
        int loads = e.sceneLoadCount();
        long long before = bench::allocations();
        e.frame();
        long long n = bench::allocations() - before;
        ++frames;
        if (e.sceneLoadCount() != loads) rebuilds += n, ++rebuildFrames;
        else if (store && store->writes() != writes) flushes += n, ++flushFrames;
        else steady += n, ++steadyFrames;
        if (tracePath && n > 0) {
            // Only the steady frames' stacks are kept: a flush or rebuild frame's are dropped.
            if (e.sceneLoadCount() != loads || (store && store->writes() != writes))
                bench::g_traceCount -= int(n);
        }
    }
    if (tracePath) bench::writeTraces(tracePath, label);
    auto per = [](long long n, long long d) { return d ? double(n) / double(d) : 0.0; };
    state.counters["allocs_per_frame"] = per(steady, steadyFrames);
    state.counters["flush_allocs"] = double(flushes);
    state.counters["flush_frames"] = double(flushFrames);
    state.counters["rebuild_allocs"] = double(rebuilds);
    state.counters["all_threads_per_frame"] = per(bench::allThreadsAllocations() - allBefore, frames);
    state.counters["objects_grown"] = double(e.scene()->objectCount()) - double(objectsBefore);
    state.counters["running"] = player && player->canCount && !player->gameEnded ? 1 : 0;
    state.counters["altitude"] = player ? player->altitude() : 0;
}

void BM_UnderWaterWithoutWorld(benchmark::State& state) {
    Session s(1, "bare");
    s.removeWorld();
    holdUnderWater(s);
    measure(state, s, "BM_UnderWaterWithoutWorld");
}

void BM_UnderWaterWithWorld(benchmark::State& state) {
    Session s(1, "world");
    holdUnderWater(s);
    measure(state, s, "BM_UnderWaterWithWorld");
}

void BM_AutopilotWithoutWorld(benchmark::State& state) {
    Session s(1, "bare-pilot");
    s.removeWorld();
    fly(s);
    measure(state, s, "BM_AutopilotWithoutWorld");
}

void BM_AutopilotWithWorld(benchmark::State& state) {
    Session s(1, "world-pilot");
    fly(s);
    measure(state, s, "BM_AutopilotWithWorld");
}

// The first three seconds of the game level, frame by frame through the program (as a run does,
// clips and all): the slowest frame against the median one of the same run.
void BM_FirstFramesOfTheLevel(benchmark::State& state) {
    double slowest = 0, median = 0;
    int slowestAt = 0;
    for (auto _ : state) {
        Session s(1, "first-frames");
        installAutopilot(s.engine());
        std::vector<double> ms;
        for (int f = 0; f < 180; ++f) {
            auto t0 = std::chrono::steady_clock::now();
            s.program->frame(sd::Engine::kHeadlessFrame);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        auto top = std::max_element(ms.begin(), ms.end());
        slowest = *top;
        slowestAt = int(top - ms.begin()) + 1;
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        median = ms[ms.size() / 2];
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["slowest_frame"] = slowestAt;
    state.counters["median_ms"] = median;
    state.counters["slowest_to_median"] = median > 0 ? slowest / median : 0;
}

// ---- the account ----

int account(int plays, uint64_t firstSeed, int upgrades) {
    std::vector<autopilot::PlayRecord> records;
    std::printf("seed  height  backflips  entries  judged  perfect  end\n");
    for (int i = 0; i < plays; ++i) {
        uint64_t seed = firstSeed + uint64_t(i);
        Session s(seed, "account", upgrades);
        autopilot::Autopilot& pilot = installAutopilot(s.engine());
            for (int f = 0; f < 60 * 120 && pilot.plays().empty(); ++f) s.engine().frame();
        if (pilot.plays().empty()) {
            std::printf("%4llu  (no end within 120 s)\n", static_cast<unsigned long long>(seed));
            continue;
        }
        const autopilot::PlayRecord& r = pilot.plays().front();
        records.push_back(r);
        std::printf("%4llu  %6.1f  %9d  %7d  %6d  %7d  %s\n", static_cast<unsigned long long>(seed), double(r.height),
                    r.backflips, r.entries, r.graded, r.perfects, r.crashed ? "crash" : "time");
    }
    if (records.empty()) return 1;
    std::vector<float> heights;
    long backflips = 0, entries = 0, perfects = 0, crashes = 0;
    for (auto& r : records) {
        heights.push_back(r.height);
        backflips += r.backflips;
        entries += r.graded;
        perfects += r.perfects;
        crashes += r.crashed ? 1 : 0;
    }
    std::sort(heights.begin(), heights.end());
    auto at = [&](double q) { return double(heights[size_t(q * double(heights.size() - 1))]); };
    double n = double(records.size());
    std::printf("\n%zu plays: height min %.1f median %.1f max %.1f mean %.1f; backflips %.2f a play; "
                "perfect entries %ld of %ld judged (%.1f%%); crashes %ld (%.1f%%)\n",
                records.size(), at(0), at(0.5), at(1), [&] {
                    double sum = 0;
                    for (float h : heights) sum += h;
                    return sum / n;
                }(),
                double(backflips) / n, perfects, entries, 100.0 * double(perfects) / double(std::max(entries, 1L)),
                crashes, 100.0 * double(crashes) / n);
    return 0;
}

} // namespace

// A minute of play per run: the wave chain grows with the distance travelled, as in a real play.
constexpr int kFramesPerRun = 3600;
// The autopilot's play lasts its 20 s clock: measured up to just before its end.
constexpr int kPilotFrames = 1150;
// The fastest run as well: on a busy machine it is the steadiest figure to compare.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define PLAY_BENCH(fn, frames) \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Iterations(frames)->ComputeStatistics("min", fastest)
PLAY_BENCH(BM_UnderWaterWithoutWorld, kFramesPerRun);
PLAY_BENCH(BM_UnderWaterWithWorld, kFramesPerRun);
PLAY_BENCH(BM_AutopilotWithoutWorld, kPilotFrames);
PLAY_BENCH(BM_AutopilotWithWorld, kPilotFrames);
BENCHMARK(BM_FirstFramesOfTheLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->ComputeStatistics("min", fastest);

int main(int argc, char** argv) {
    int plays = 0, upgrades = 0;
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--plays") == 0) plays = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seed") == 0) seed = uint64_t(std::atoll(argv[i + 1]));
        if (std::strcmp(argv[i], "--upgrades") == 0) upgrades = std::atoi(argv[i + 1]);
    }
    if (plays > 0) return account(plays, seed, upgrades);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
