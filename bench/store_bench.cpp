// Cost of a preferences store flush of one changed key, against the floor of a bare SQLite
// commit of one small upsert in WAL mode (synchronous NORMAL and FULL), side by side in one run.
// Files go to a fresh folder under the working directory (a real disk, not a memory file
// system), or under $SPLASHDOWN_BENCH_DIR. Prints the medians and their ratios at the end.
// GCC 12 pairs the counting operator delete with its own idea of operator new when inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "bench/alloc_counter.hpp"
#pragma GCC diagnostic pop
#include "engine/core/log.hpp"
#include "engine/platform/prefs_store.hpp"

#include "bench/median_report.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string benchDir() {
    static const std::string dir = [] {
        const char* env = std::getenv("SPLASHDOWN_BENCH_DIR");
        std::string pattern = ((env ? fs::path(env) : fs::current_path()) / "store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("store bench: no folder for the files");
            std::exit(1);
        }
        return pattern;
    }();
    return dir;
}

void bareCommit(benchmark::State& state, const char* synchronous) {
    std::string path = benchDir() + "/bare-" + synchronous + ".db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous +
                        "; CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kv (key, value) VALUES ('maxHeigthRecord', ?1) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value", -1, &upsert, nullptr);
    int value = 0;
    for (auto _ : state) {
        sqlite3_bind_int(upsert, 1, ++value);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

void BM_BareCommitNormal(benchmark::State& state) { bareCommit(state, "NORMAL"); }
void BM_BareCommitFull(benchmark::State& state) { bareCommit(state, "FULL"); }

// What the game pays in a frame in which the height record rises.
void BM_PrefsFlushOneChangedKey(benchmark::State& state) {
    std::string dir = benchDir() + "/prefs";
    sd::PrefsStore store(dir);
    for (int i = 0; i < 60; ++i) store.setInt("KEY_" + std::to_string(i), i); // a store of the game's size
    store.flush();
    float height = 20;
    store.setFloat("maxHeigthRecord", height);
    store.flush();
    long long before = bench::allocations();
    for (auto _ : state) {
        store.setFloat("maxHeigthRecord", height += 0.25f);
        if (!store.flush()) state.SkipWithError("flush failed");
    }
    // The store's own heap use per flush (SQLite's page cache is its own and not counted).
    state.counters["news/flush"] = double(bench::allocations() - before) / double(state.iterations());
}

// What it pays in every other frame.
void BM_PrefsFlushNothingChanged(benchmark::State& state) {
    std::string dir = benchDir() + "/prefs-idle";
    sd::PrefsStore store(dir);
    store.setInt("GoldAmount", 1);
    store.flush();
    for (auto _ : state) benchmark::DoNotOptimize(store.flush());
}

BENCHMARK(BM_BareCommitNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCommitFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsFlushOneChangedKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsFlushNothingChanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    sd::Log::setLevel(sd::LogLevel::Warning);
    bench::runWithMedians(argc, argv, 10, [](bench::Medians& m) {
        double normal = m["BM_BareCommitNormal"], full = m["BM_BareCommitFull"];
        double flush = m["BM_PrefsFlushOneChangedKey"], idle = m["BM_PrefsFlushNothingChanged"];
        if (normal <= 0 || flush <= 0) return;
        std::printf("\nmedians: bare commit NORMAL %.2f us, FULL %.2f us; store flush of one key %.2f us; "
                    "flush with nothing changed %.3f us\n", normal, full, flush, idle);
        std::printf("ratios: flush / bare NORMAL = %.2f (target <= 2), bare FULL / bare NORMAL = %.1f, "
                    "flush %s 1 ms\n", flush / normal, full / normal, flush < 1000 ? "under" : "OVER");
    });
    fs::remove_all(benchDir());
    return 0;
}
