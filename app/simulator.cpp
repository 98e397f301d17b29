/*
 * Plays many simulated players headless, each in a forked process of its own, and reduces their
 * plays to CSV tables. runSimulate reads the options, picks the players of its shard, keeps up to
 * the given number of children running and counts finished plays through one shared pipe. A child
 * boots a Program steered by the autopilot while an engine system turns each play into a row; the
 * rows go to one file per player and variant, which the parent reads once the children have ended.
 * Merging shards goes through the same output step as a single run, and the summary is computed
 * again from all the rows.
 */
#include "app/simulator.hpp"

#include "app/autopilot.hpp"
#include "app/program.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "gameplay/player.hpp"
#include "presentation/presentation_only.hpp"
#include "progression/saved_keys.hpp"
#include "progression/skins_system.hpp"
#include "progression/upgrade_system.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sim {

// Has 21 columns, in the order csvLine writes and parseCsvLine reads them. readRows compares the
// line exactly, so a change here must be made in all three places and makes older plays.csv files
// unreadable.
const char* const kCsvHeader =
    "variant,player,play,seed,ending,height,backflips,dives,graded,perfects,gold,wallet,"
    "speed_level,time_level,earnings_level,maxed,skin,skins_unlocked,challenge,challenges_claimed,play_seconds";

namespace {

// Indexed by variant number; the letter opens each CSV row and goes into file and folder names.
constexpr const char* kVariants = "AB";

// Three decimals are enough for parseCsvLine to get the frame count back: 100 frames are written
// as 1.667, and 1.667 * 60 = 100.02 rounds to 100.
std::string seconds(uint64_t frames) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", double(frames) / 60.0);
    return b;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) out.push_back(cur);
    // getline does not report an empty field after the last separator, so it is added here: "a,b,"
    // gives three fields. The empty string gives none.
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

// True only if the text is a number to its very end, so "12x" and the empty string fail. strtoll
// also takes leading blanks and a sign, and holds a number that is too large at the limit of its
// type.
bool toInt(const std::string& s, long long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return end && *end == 0;
}

} // namespace

// Writes the row in kCsvHeader's order, without a line end. The text is also what the players'
// result files hold between child and parent.
std::string csvLine(const PlayRow& r) {
    std::ostringstream o;
    o << kVariants[r.variant % 2] << ',' << r.player << ',' << r.play << ',' << r.seed << ',' << r.ending << ','
      << r.height << ',' << r.backflips << ',' << r.dives << ',' << r.graded << ',' << r.perfects << ',' << r.gold
      << ',' << r.wallet << ',' << r.levels[0] << ',' << r.levels[1] << ',' << r.levels[2] << ',' << (r.maxed ? 1 : 0)
      << ',' << r.skin << ',' << r.skinsUnlocked << ',' << r.challenge << ',' << r.challengesClaimed << ','
      << seconds(r.frames);
    return o.str();
}

// The reverse of csvLine. On false, `r` may be partly filled and must not be used.
bool parseCsvLine(const std::string& line, PlayRow& r) {
    auto f = split(line, ',');
    // A player file's closing "#frames" line has no commas, so it fails here on the field count;
    // runSimulate counts on that to skip it.
    if (f.size() != 21 || f[0].size() != 1 || (f[0][0] != 'A' && f[0][0] != 'B')) return false;
    r.variant = f[0][0] - 'A';
    // Indexed by column number. Columns 0, 4 and 20 (variant, ending, seconds) are not whole
    // numbers and stay unset.
    long long v[21];
    for (size_t i : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        if (!toInt(f[i], v[i])) return false;
    r.player = int(v[1]);
    r.play = int(v[2]);
    r.seed = uint64_t(v[3]);
    r.ending = f[4];
    r.height = int(v[5]);
    r.backflips = int(v[6]);
    r.dives = int(v[7]);
    r.graded = int(v[8]);
    r.perfects = int(v[9]);
    r.gold = int(v[10]);
    r.wallet = int(v[11]);
    for (int i = 0; i < 3; ++i) r.levels[i] = int(v[12 + i]);
    r.skin = int(v[16]);
    r.skinsUnlocked = int(v[17]);
    r.challenge = int(v[18]);
    r.challengesClaimed = int(v[19]);
    char* end = nullptr;
    double s = std::strtod(f[20].c_str(), &end);
    if (!end || *end) return false;
    // Rounded to the nearest frame, because the seconds were cut to three decimals.
    r.frames = uint64_t(std::llround(s * 60.0));
    r.maxed = v[15] != 0;
    return true;
}


// Depends on the run's seed and the player number only, not on the variant or the shard. Player 7
// therefore starts from the same seed under settings A and B, and a sharded run gives the same
// plays as a whole one. The shift clears the top bit, so the value fits a signed 64-bit number.
uint64_t playerSeed(uint64_t runSeed, int player) {
    autopilot::PilotRandom r(runSeed * 0x9e3779b97f4a7c15ULL + uint64_t(player));
    return r.next() >> 1; // the engine's seed; positive as a CSV number either way
}

// One "key value" pair per line. readRunFile parses this text and merge compares it as a whole to
// tell shards of one run, so a new line here needs a branch there.
std::string Run::describe() const {
    std::ostringstream o;
    o << "players " << players << "\nplays " << plays << "\nseed " << seed << "\nprofile " << profile << "\npolicy "
      << policy << "\n";
    for (size_t i = 0; i < settings.size(); ++i) o << "settings " << kVariants[i] << " " << settings[i] << "\n";
    if (!startStore.empty()) o << "start-store " << startStore << "\n";
    return o.str();
}

// Sorts by variant, then player, then play. The summary and the report go through a player's rows
// in play order and rely on this; it also makes the output independent of the order in which
// shards are given.
void sortRows(std::vector<PlayRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const PlayRow& a, const PlayRow& b) {
        return std::tie(a.variant, a.player, a.play) < std::tie(b.variant, b.player, b.play);
    });
}

// ---- one player, in its own process ----

namespace {

// Writes down each play as the game counted it: the outcome when the play ends, the wallet and
// the store's progress once the title is back.
class PlayRecorder : public sd::EngineSystem {
public:
    // `base` carries what is the same in all rows: variant, player and seed. A negative progressFd
    // means nobody is counting.
    PlayRecorder(int plays, PlayRow base, int progressFd) : m_plays(plays), m_base(base), m_progressFd(progressFd) {}

    void endFrame(sd::Engine& engine) override {
        if (m_finished || !engine.scene()) return;
        // The load count also changes when the same scene is loaded again, which the build index
        // alone would not show.
        if (engine.sceneLoadCount() != m_loads) {
            m_loads = engine.sceneLoadCount();
            m_sceneFrames = 0;
            m_started = m_ended = false;
        }
        ++m_sceneFrames;
        // Build index 1 is the game and 0 the title; frames in other scenes are counted but record
        // nothing.
        if (engine.scene()->buildIndex() == 1) onGame(engine);
        else if (engine.scene()->buildIndex() == 0) onTitle();
    }

    // Nothing is drawn: what only changes the look is left out (the rows come out the same).
    void sceneLoaded(sd::Engine&, sd::Scene& scene) override {
        for (sd::Component* c : scene.orderedComponents())
            if (dynamic_cast<PresentationOnly*>(c)) c->setEnabled(false);
    }

    bool finished() const { return m_finished; }
    const std::vector<PlayRow>& rows() const { return m_rows; }
    bool pending() const { return m_pending; }

private:
    // Runs on each frame of the game scene, notes when the play started, and fills the row once
    // when it ends. The row is then held in m_current until the title is back.
    void onGame(sd::Engine& engine) {
        Player* p = m_player.get();
        // Looked up again on a scene's first frame, so a Player from the scene before is not used.
        if (!p || m_sceneFrames == 1) {
            p = engine.findComponent<Player>();
            m_player = p;
        }
        // The scene can run on after the play has ended; m_ended keeps that from making a second
        // row.
        if (!p || m_ended) return;
        if (!m_started && p->gameStarted) {
            m_started = true;
            m_startFrame = engine.frameCount();
        }
        if (!p->gameEnded) return;
        m_ended = true;
        PlayRow r = m_base;
        // Rows are added on the title only, so their count plus one is this play's number,
        // beginning at 1.
        r.play = int(m_rows.size()) + 1;
        // More than 2 units above the water counts as still in the air when the play ended.
        bool inAir = p->object().transform().position().y > p->waterHeigth + 2.0f;
        // The timer is tested first: a play whose time ran out is "time" even if the player was in
        // the air. Otherwise the height decides between "airplane" and "crash".
        r.ending = p->timerCurrent <= 0 ? "time" : inAir ? "airplane" : "crash";
        // Cut toward zero, not rounded: 57.9 is written as 57.
        r.height = int(std::trunc(p->maxHeigth));
        r.backflips = p->currentSpins;
        r.dives = p->currentDives;
        r.gold = p->goldCollected;
        // Counts from the frame in which the game was first seen started, so the wait before the
        // start is left out. If no start was seen, the length is 0.
        r.frames = m_started ? engine.frameCount() - m_startFrame : 0;
        // Takes the autopilot's latest play. With no pilot or no plays, both counts keep the
        // values from m_base.
        if (auto* pilot = engine.system<autopilot::Autopilot>(); pilot && !pilot->plays().empty()) {
            r.graded = pilot->plays().back().graded;
            r.perfects = pilot->plays().back().perfects;
        }
        bool maxed = true;
        UpgradeSystem* upgrades = UpgradeSystem::instance.get();
        const int32_t caps[3] = {upgrades ? upgrades->speedButtonCap : 0, upgrades ? upgrades->timeButtonCap : 0,
                                 upgrades ? upgrades->earningsButtonCap : 0};
        for (int i = 0; i < 3; ++i) {
            r.levels[i] = SavedKeys::UPGRADE_LEVEL[size_t(i)].get();
            // One upgrade that is below its cap and still has a price makes the player not maxed.
            // A cost of 0 or less counts as nothing left to buy.
            if (upgrades && r.levels[i] < caps[i] && upgrades->getUpgradeCost(i, r.levels[i]) > 0) maxed = false;
        }
        // Without an upgrade system nothing was checked above, so the answer is false.
        r.maxed = maxed && upgrades;
        m_current = r;
        m_pending = true;
    }

    // Called on each title frame, but only the first one after a play finds m_pending set. It adds
    // what is read from the store and completes the row.
    void onTitle() {
        if (!m_pending) return;
        m_pending = false;
        PlayRow r = m_current;
        r.wallet = SavedKeys::GoldAmount.get();
        r.skin = SavedKeys::SELECTED_SKIN.get();
        // Begins with one skin and adds one for each full kPlaysPerSkin plays, up to the number of
        // skins. If that constant were 5, 12 plays would give 12 / 5 + 1 = 3.
        r.skinsUnlocked = std::min<int>(int(SkinsSystem::kSkinIds.size()),
                                        SavedKeys::PLAY_COUNT.get() / SkinsSystem::kPlaysPerSkin + 1);
        r.challenge = SavedKeys::Current_Challenge.get();
        r.challengesClaimed = 0;
        for (const IntKey& k : SavedKeys::Challenge_) r.challengesClaimed += k.get();
        m_rows.push_back(r);
        if (m_progressFd >= 0) {
            // One byte stands for one finished play, whatever its value; the parent adds up the
            // bytes it reads.
            char one = 1;
            // The byte only moves the progress bar, so the result of the write is not acted on.
            [[maybe_unused]] auto n = ::write(m_progressFd, &one, 1);
        }
        if (int(m_rows.size()) >= m_plays) m_finished = true;
    }

    int m_plays;
    PlayRow m_base;
    int m_progressFd;
    std::vector<PlayRow> m_rows;
    PlayRow m_current;
    bool m_pending = false, m_finished = false, m_started = false, m_ended = false;
    // No scene has been seen yet; -1 makes the first one count as newly loaded.
    int m_loads = -1;
    uint64_t m_sceneFrames = 0, m_startFrame = 0;
    sd::Ref<Player> m_player;
};

// The work of one child process: one player, numbered from 1, under one variant, numbered from 0.
struct Job {
    int variant = 0, player = 0;
};

// The players' data folders, one run's: the store is written after every play, so it lives in
// memory when the system offers it. The coordinator makes it and removes it, interrupted or not.
std::string g_scratch;
// The one thing the signal handler writes; volatile sig_atomic_t is the type C++ allows for that.
volatile std::sig_atomic_t g_interrupted = 0;

// The process number in the name keeps runs that go on at the same time apart. Anything left under
// the same name is removed first.
void makeScratch(const std::string& work) {
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : work;
    g_scratch = base + "/splashdown-sim-" + std::to_string(::getpid());
    std::error_code ec;
    fs::remove_all(g_scratch, ec);
    fs::create_directories(g_scratch, ec);
}

// Does nothing while no folder was made. Errors are ignored, since this also runs on the way out
// after a failure.
void removeScratch() {
    std::error_code ec;
    if (!g_scratch.empty()) fs::remove_all(g_scratch, ec);
}

// Only sets the flag. Stopping the children and deleting folders is not allowed inside a signal
// handler, so the loop in runSimulate does it.
extern "C" void onInterrupt(int) { g_interrupted = 1; }

// Variant and player together are unique in a run, as in A-3.csv, so no two children write the
// same file.
std::string jobFile(const std::string& work, const Job& j) {
    return work + "/" + kVariants[j.variant] + "-" + std::to_string(j.player) + ".csv";
}

// A clock that moves with game time from a fixed instant, so nothing in a play reads the real one.
void installSimulatedPlatform(sd::TestClock*& clock) {
    // These calls replace services for the whole process, which is why each player runs in a
    // process of its own.
    sd::Platform::setHaptics(std::make_unique<sd::RecordingHaptics>());
    sd::Platform::setUrlOpener(std::make_unique<sd::RecordingUrlOpener>());
    sd::Platform::setReachability(std::make_unique<sd::SystemReachability>(false));
    auto c = std::make_unique<sd::TestClock>();
    // Handed back for the caller to move the time; the platform owns the clock.
    clock = c.get();
    sd::Platform::setClock(std::move(c));
    sd::Platform::setLocales(std::make_unique<sd::FixedLocales>());
}

// Runs one player from start to end and writes the rows to the job's file. It returns 0 if the
// file was written, or throws; both callers fork first and turn an exception into exit code 1.
int playOnePlayer(const Run& run, const Job& job, const std::string& work, int progressFd,
                  const std::string& record = {}) {
    std::string dataDir = g_scratch + "/" + kVariants[job.variant] + std::to_string(job.player);
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    // Removes the player's folder on return and on an exception. It is declared before Program, so
    // it is destroyed after it, when the program no longer uses the files.
    struct Scratch {
        std::string dir;
        ~Scratch() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } scratchGuard{dataDir};
    // Copied for each player, so the plays do not change the given store and all players start
    // from the same one.
    if (!run.startStore.empty())
        fs::copy(run.startStore, dataDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    sd::TestClock* clock = nullptr;
    // Has to precede Program, whose boot would otherwise meet the real services.
    installSimulatedPlatform(clock);
    Options o;
    o.headless = true;
    o.dataDir = dataDir;
    o.seed = playerSeed(run.seed, job.player);
    o.logLevel = "off";
    o.ads = "fill";
    o.systemPlatform = false;
    o.analyticsQueue = false;
    // The variant picks the settings file: 0 is the first one given, 1 the second.
    if (!run.settings.empty()) o.settingsFile = run.settings[size_t(job.variant)];
    o.record = record;
    Program program(o);
    program.boot();
    sd::Engine& e = program.engine();
    // Dereferenced below without a check: runSimulate refuses an unknown profile or policy name
    // while it reads the options.
    auto skill = autopilot::skillProfile(run.profile);
    auto policy = autopilot::buyingPolicy(run.policy);
    // The pilot's seed is derived from the engine's but differs from it, so the two do not draw
    // the same numbers, and the run can still be repeated exactly.
    installAutopilot(e).setPlayer(*skill, *policy, o.seed ^ 0x5eedULL);
    PlayRow base;
    base.variant = job.variant;
    base.player = job.player;
    base.seed = o.seed;
    auto* recorder = e.addSystem<PlayRecorder>(run.plays, base, progressFd);
    // Generous: a play with every time upgrade lasts a few minutes.
    const uint64_t limit = uint64_t(run.plays) * 60 * 60 * 6;
    // Ends when all plays are recorded, when the game asks to quit or at the frame limit, which is
    // 21600 frames for each play. In the last two cases the rows finished so far are still
    // written.
    while (!recorder->finished() && !e.quitRequested() && e.frameCount() < limit) {
        program.frame(sd::Engine::kHeadlessFrame);
        // Computed from the total frame count and not added up per frame, so rounding does not
        // pile up. Frame 90 gives 1500 ms; adding 16 ms each time would give 1440.
        clock->setOffsetMillis(int64_t(e.frameCount()) * 1000 / 60);
    }
    std::ofstream out(jobFile(work, job));
    for (const PlayRow& r : recorder->rows()) out << csvLine(r) << "\n";
    out << "#frames " << e.frameCount() << "\n"; // every frame the engine ran, menus included
    // Closed by hand so that a failed last write shows in the stream's state, which decides the
    // return value.
    out.close();
    e.shutdown();
    return out ? 0 : 1;
}

// The shard goes on a line of its own, because readRunFile has to leave it out of the text that
// must be equal in all shards.
std::string runFile(const Run& run) {
    return run.describe() + "shard " + std::to_string(run.shardIndex) + "/" + std::to_string(run.shardCount) + "\n";
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Takes the rows by value because it sorts them. The CSV files come before the report, so they are
// there even if gnuplot fails.
bool writeOutputs(const std::string& dir, const Run& run, std::vector<PlayRow> rows, bool report, std::ostream& err) {
    sortRows(rows);
    std::string csv = std::string(kCsvHeader) + "\n";
    for (const PlayRow& r : rows) csv += csvLine(r) + "\n";
    if (!writeText(dir + "/plays.csv", csv) || !writeText(dir + "/summary.csv", summaryCsv(run, rows)) ||
        !writeText(dir + "/run.txt", runFile(run))) {
        err << "splashdown: cannot write the results in " << dir << "\n";
        return false;
    }
    return !report || writeReport(dir, run, rows, err);
}

// ---- the command line ----

const char* const kSimUsage =
    "usage: splashdown simulate --out DIR [--players N] [--plays M] [--seed S] [--settings FILE [--settings FILE]]\n"
    "                           [--profile novice|average|expert] [--policy cheapest|balanced|save|each-once]\n"
    "                           [--start-store DIR] [--jobs J] [--shard I/N] [--no-report]\n"
    "                           [--replay-of PLAYER:PLAY]\n"
    "       splashdown simulate merge --out DIR [--no-report] SHARD_DIR...\n";

bool parseCount(const std::string& s, long long lo, long long& v) { return toInt(s, v) && v >= lo; }

// Reads run.txt back into `run`. `rest` receives all lines but the shard's, in the form in which
// merge compares them.
bool readRunFile(const std::string& path, Run& run, std::string& rest) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    run = Run{};
    std::ostringstream described;
    while (std::getline(in, line)) {
        auto sp = line.find(' ');
        // A line without a space is no "key value" pair, and the whole file is refused.
        if (sp == std::string::npos) return false;
        std::string key = line.substr(0, sp), value = line.substr(sp + 1);
        long long v = 0;
        if (key == "shard") {
            auto slash = value.find('/');
            long long i = 0, n = 0;
            if (slash == std::string::npos || !toInt(value.substr(0, slash), i) || !toInt(value.substr(slash + 1), n))
                return false;
            run.shardIndex = int(i);
            run.shardCount = int(n);
            continue;
        }
        described << line << "\n";
        // A number that does not parse makes its condition false, so the line falls through to the
        // last else and is refused like an unknown key. For settings the value is "A /path", and
        // the first two characters are dropped.
        if (key == "players" && toInt(value, v)) run.players = int(v);
        else if (key == "plays" && toInt(value, v)) run.plays = int(v);
        else if (key == "seed" && toInt(value, v)) run.seed = uint64_t(v);
        else if (key == "profile") run.profile = value;
        else if (key == "policy") run.policy = value;
        else if (key == "settings" && value.size() > 2) run.settings.push_back(value.substr(2));
        else if (key == "start-store") run.startStore = value;
        else return false;
    }
    rest = described.str();
    return true;
}

// Appends to `rows`, so merge can collect all shards in one list. On failure, rows read before the
// bad line stay in it.
bool readRows(const std::string& path, std::vector<PlayRow>& rows, std::ostream& err) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line != kCsvHeader) {
        err << "splashdown: " << path << " is not a simulator's plays.csv\n";
        return false;
    }
    int n = 1;
    while (std::getline(in, line)) {
        ++n;
        PlayRow r;
        if (!parseCsvLine(line, r)) {
            err << "splashdown: " << path << ":" << n << " is not a play row\n";
            return false;
        }
        rows.push_back(r);
    }
    return true;
}

// Checks that the folders are distinct shards of one run and all of them, then writes the joined
// result. Returns 2 for a wrong command line and 1 for shards that do not fit together.
int merge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    bool report = true;
    std::vector<std::string> shards;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) dir = args[++i];
        else if (args[i] == "--no-report") report = false;
        else if (args[i].rfind("--", 0) == 0) {
            err << "splashdown: unknown option " << args[i] << "\n\n" << kSimUsage;
            return 2;
        } else shards.push_back(args[i]);
    }
    if (dir.empty() || shards.empty()) {
        err << kSimUsage;
        return 2;
    }
    Run run;
    std::string described;
    std::set<int> seen;
    std::vector<PlayRow> rows;
    for (const std::string& s : shards) {
        Run r;
        std::string d;
        if (!readRunFile(s + "/run.txt", r, d)) {
            err << "splashdown: " << s << " holds no readable run.txt\n";
            return 1;
        }
        // The first shard sets the description that the others must match.
        if (seen.empty()) {
            run = r;
            described = d;
        } else if (d != described || r.shardCount != run.shardCount) {
            err << "splashdown: " << s << " is a shard of another run\n";
            return 1;
        }
        // insert() reports false for an index already seen; counting a shard twice would double
        // its players.
        if (!seen.insert(r.shardIndex).second) {
            err << "splashdown: shard " << r.shardIndex << "/" << r.shardCount << " is given twice\n";
            return 1;
        }
        if (!readRows(s + "/plays.csv", rows, err)) return 1;
    }
    // The indexes seen are distinct, so fewer of them than the shard count means that some are
    // missing.
    if (int(seen.size()) != run.shardCount) {
        err << "splashdown: " << seen.size() << " of " << run.shardCount << " shards given\n";
        return 1;
    }
    // The joined result is a whole run and is written as shard 1/1.
    run.shardIndex = run.shardCount = 1;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!writeOutputs(dir, run, rows, report, err)) return 1;
    out << "Merged " << shards.size() << " shards, " << rows.size() << " plays, into " << dir << "\n";
    return 0;
}

void showProgress(std::ostream& err, bool tty, long long done, long long total, double elapsed) {
    if (!tty) return;
    constexpr int kWidth = 30;
    // With 50 of 200 plays done, 30 * 50 / 200 = 7 cells are filled. A total of 0 shows a full bar
    // and avoids a division by zero.
    int filled = total ? int(kWidth * done / total) : kWidth;
    // The carriage return draws over the same line, which is why later messages start with a line
    // break on a terminal.
    err << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), ' ') << "] " << done << "/"
        << total << " plays, " << int(elapsed) << " s" << std::flush;
}

} // namespace

// Returns 0 on success, 1 when the run or its files fail, 2 for a wrong command line and 130 after
// an interrupt. Only the parent returns from here: the forked children leave through std::_Exit.
int runSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "merge") return merge({args.begin() + 1, args.end()}, out, err);
    Run run;
    std::string dir;
    // sysconf gives -1 when the number is not known; the default is then one process.
    int jobs = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    bool report = true;
    int replayPlayer = 0, replayPlay = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        long long v = 0;
        // Prints the reason with the usage and yields 2, so each check below can refuse in a
        // single return.
        auto bad = [&](const std::string& why) {
            err << "splashdown: " << why << "\n\n" << kSimUsage;
            return 2;
        };
        if (a == "--no-report") {
            report = false;
            continue;
        }
        if (a == "--help") {
            out << kSimUsage;
            return 0;
        }
        // The options without a value were handled above; everything from here on takes the next
        // argument, which the line below consumes.
        if (!hasValue) return bad(a + " needs a value");
        const std::string& value = args[++i];
        if (a == "--out") dir = value;
        else if (a == "--players") {
            if (!parseCount(value, 1, v)) return bad("--players needs a count of at least 1");
            run.players = int(v);
        } else if (a == "--plays") {
            if (!parseCount(value, 1, v)) return bad("--plays needs a count of at least 1");
            run.plays = int(v);
        } else if (a == "--seed") {
            if (!parseCount(value, 0, v)) return bad("--seed needs a whole number");
            run.seed = uint64_t(v);
        } else if (a == "--jobs") {
            if (!parseCount(value, 1, v)) return bad("--jobs needs a count of at least 1");
            jobs = int(v);
        } else if (a == "--settings") {
            if (run.settings.size() == 2) return bad("at most two --settings files (A and B)");
            // Kept as an absolute path, so run.txt still names the file when it is read from
            // another folder.
            run.settings.push_back(fs::absolute(value).string());
        } else if (a == "--profile") {
            // Checked here because playOnePlayer uses the looked-up profile without asking whether
            // there is one.
            if (!autopilot::skillProfile(value)) return bad("unknown profile " + value);
            run.profile = value;
        } else if (a == "--policy") {
            if (!autopilot::buyingPolicy(value)) return bad("unknown policy " + value);
            run.policy = value;
        } else if (a == "--start-store") {
            if (!fs::is_directory(value)) return bad("--start-store " + value + " is not a folder");
            run.startStore = fs::absolute(value).string();
        } else if (a == "--replay-of") {
            auto colon = value.find(':');
            long long p = 0, k = 0;
            if (colon == std::string::npos || !toInt(value.substr(0, colon), p) || !toInt(value.substr(colon + 1), k) ||
                p < 1 || k < 1)
                return bad("--replay-of needs PLAYER:PLAY, both from 1");
            // A player number other than 0 is what switches to recording a single play further
            // down.
            replayPlayer = int(p);
            replayPlay = int(k);
        } else if (a == "--shard") {
            auto slash = value.find('/');
            long long si = 0, sn = 0;
            if (slash == std::string::npos || !toInt(value.substr(0, slash), si) || !toInt(value.substr(slash + 1), sn) ||
                sn < 1 || si < 1 || si > sn)
                return bad("--shard needs I/N with 1 <= I <= N");
            run.shardIndex = int(si);
            run.shardCount = int(sn);
        } else return bad("unknown option " + a);
    }
    if (dir.empty()) {
        err << "splashdown: --out DIR is needed\n\n" << kSimUsage;
        return 2;
    }
    for (const std::string& s : run.settings)
        if (!fs::is_regular_file(s)) {
            err << "splashdown: no settings file " << s << "\n";
            return 1;
        }
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string work = dir + "/.work";
    // Clears what an interrupted run may have left, so old player files are not read as results of
    // this one.
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    // `ec` holds the result of the last call only. That is enough: the work folder lies inside the
    // output folder, so if the first could not be made the last fails too.
    if (ec) {
        err << "splashdown: cannot use " << dir << ": " << ec.message() << "\n";
        return 1;
    }

    if (replayPlayer) {
        // The player's whole history up to the end of that play: its seed and empty store are the
        // only start the record can name (the random source is not saved mid-run).
        if (replayPlayer > run.players || replayPlay > run.plays) {
            err << "splashdown: the run has no play " << replayPlay << " of player " << replayPlayer << "\n";
            fs::remove_all(work, ec);
            return 1;
        }
        // The plays after the wanted one are not needed, so the copy is shortened to end with it.
        Run one = run;
        one.plays = replayPlay;
        makeScratch(work);
        std::string file = dir + "/replay-" + std::to_string(replayPlayer) + "-" + std::to_string(replayPlay) + ".rec";
        int code = 1;
        pid_t pid = ::fork();
        if (pid == 0) {
            try {
                // Variant 0 means the first settings file, or none if none was given. -1 turns the
                // progress bytes off.
                code = playOnePlayer(one, {0, replayPlayer}, work, -1, fs::absolute(file).string());
            } catch (const std::exception& e) {
                std::cerr << "splashdown: " << e.what() << "\n";
            }
            // Leaves without running the parent's exit handlers or flushing output buffers copied
            // by the fork.
            std::_Exit(code);
        }
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        // Done by the parent, since a child that crashed did not get to remove its folder.
        removeScratch();
        fs::remove_all(work, ec);
        if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            err << "splashdown: the play could not be recorded\n";
            return 1;
        }
        out << "Recorded player " << replayPlayer << " up to the end of play " << replayPlay << ": " << file
            << " (splashdown --replay " << file << ")\n";
        return 0;
    }
    std::vector<Job> todo;
    int variants = std::max<int>(1, int(run.settings.size()));
    // Players are dealt out in turn: with three shards, shard 2 gets players 2, 5, 8 and so on.
    // All variants of a player stay in one shard.
    for (int p = 1; p <= run.players; ++p)
        if ((p - 1) % run.shardCount == run.shardIndex - 1)
            for (int v = 0; v < variants; ++v) todo.push_back({v, p});

    makeScratch(work);
    // Set after the scratch folder is made, and checked once per round of the loop below.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    auto started = std::chrono::steady_clock::now();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        err << "splashdown: no pipe for the progress\n";
        return 1;
    }
    // Counts plays, not players, to match the one byte per play in the pipe.
    const long long total = (long long)todo.size() * run.plays;
    const bool tty = ::isatty(STDERR_FILENO);
    long long done = 0;
    size_t next = 0;
    int running = 0, failed = 0;
    std::map<pid_t, Job> children;
    // Emptied before the first fork, so the children do not inherit text that could then be
    // printed twice.
    out << std::flush;
    err << std::flush;
    // Each round fills the free places, waits briefly for progress, collects ended children and
    // looks for an interrupt. It ends when nothing is left to start and nothing is running.
    while (next < todo.size() || running > 0) {
        while (running < jobs && next < todo.size()) {
            Job job = todo[next++];
            pid_t pid = ::fork();
            if (pid == 0) {
                // The child inherits the parent's handlers, which only set a flag that no code in
                // the child reads. With the default action back, the parent's SIGTERM really ends
                // it.
                std::signal(SIGINT, SIG_DFL);
                std::signal(SIGTERM, SIG_DFL);
                ::close(pipeFds[0]);
                // Stays 1 if playOnePlayer throws, so the parent sees the failure.
                int code = 1;
                try {
                    code = playOnePlayer(run, job, work, pipeFds[1]);
                } catch (const std::exception& e) {
                    std::cerr << "splashdown: player " << job.player << ": " << e.what() << "\n";
                }
                std::_Exit(code);
            }
            if (pid < 0) {
                err << "splashdown: cannot start a player process\n";
                // Leaves the inner loop only; the failure count then stops further starts below,
                // and the running players are still waited for.
                ++failed;
                break;
            }
            children[pid] = job;
            ++running;
        }
        // A player that ends writes nothing: a short wait finds it soon and starts the next one.
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waits at most 5 ms. The parent keeps its own write end open, so the pipe does not report
        // a hang-up when the children end. A signal makes poll return -1, and the round goes on to
        // the interrupt check.
        if (::poll(&p, 1, 5) > 0) {
            char buf[256];
            ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            // Each byte is one play, so the number of bytes read is the number of plays.
            if (n > 0) done += n;
        }
        int status = 0;
        pid_t pid;
        // Several children may have ended since the last round, so this collects until none is
        // left; WNOHANG keeps it from blocking while others run.
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            --running;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                err << (tty ? "\n" : "") << "splashdown: player " << children[pid].player << " failed\n";
                ++failed;
            }
            // Only after the message above, which still needs the job. It also keeps the interrupt
            // branch from signalling a process that is gone.
            children.erase(pid);
        }
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        showProgress(err, tty, done, total, elapsed);
        if (failed && next < todo.size()) next = todo.size(); // let the running ones finish, start no more
        if (g_interrupted) {
            for (auto& [child, job] : children) ::kill(child, SIGTERM);
            // Waits for all children before the folders go, so none is still writing into them. A
            // child ended by the signal does not clean up, so the folders are removed here.
            while (::waitpid(-1, &status, 0) > 0) {}
            removeScratch();
            fs::remove_all(work, ec);
            err << (tty ? "\n" : "") << "splashdown: interrupted; nothing written\n";
            // 128 plus 2, the number of SIGINT: the shell's usual code for an interrupted command.
            // SIGTERM gets the same one.
            return 130;
        }
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    removeScratch();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (tty) err << "\n";
    if (failed) {
        err << "splashdown: " << failed << " player(s) failed; nothing written\n";
        return 1;
    }
    std::vector<PlayRow> rows;
    uint64_t frames = 0;
    // Read in the order of the jobs, not in the order in which the children happened to end.
    for (const Job& j : todo) {
        std::ifstream in(jobFile(work, j));
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            PlayRow r;
            long long f = 0;
            // "#frames " is 8 characters long. The line gives the frames the engine ran in all,
            // which is more than the sum of the play lengths.
            if (line.rfind("#frames ", 0) == 0 && toInt(line.substr(8), f)) frames += uint64_t(f);
            if (!parseCsvLine(line, r)) continue;
            rows.push_back(r);
            ++n;
        }
        // A player that hit the frame limit or quit early exits with 0 but has fewer rows. That is
        // reported, and the rows it has are kept.
        if (n < run.plays) err << "splashdown: player " << j.player << " finished " << n << " of " << run.plays << " plays\n";
    }
    fs::remove_all(work, ec);
    // A shard holds only part of the players, so its report is left out; merge draws it from all
    // of them.
    if (!writeOutputs(dir, run, rows, report && run.shardCount == 1, err)) return 1;
    double gameSeconds = double(frames) / 60.0;
    // No more processes than jobs can have been at work, however high --jobs was set.
    int used = std::min<int>(jobs, int(todo.size()));
    out << "Simulated " << rows.size() << " plays of " << todo.size() << " player runs in " << elapsed << " s with "
        << used << " processes: " << gameSeconds << " s of game time, " << gameSeconds / elapsed / used
        << " s per second per process; results in " << dir << "\n";
    return 0;
}

// ---- the summary ----

namespace {

// Sorts its own copy. An even count gives the mean of the middle two: 1, 2, 4, 9 gives 3. An empty
// list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string num(double v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

} // namespace

// Makes a table with one line per metric and one column per variant. It expects the rows as
// sortRows leaves them, since the figures per player depend on play order.
std::string summaryCsv(const Run& run, const std::vector<PlayRow>& all) {
    int variants = std::max<int>(1, int(run.settings.size()));
    std::vector<std::string> names{"metric"};
    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> order;
    // The map sorts by name, so `order` remembers how the metrics first came. Values are added by
    // position, so each variant has to put the same metrics or its numbers would land in the wrong
    // column.
    auto put = [&](const std::string& metric, const std::string& v) {
        if (!values.count(metric)) order.push_back(metric);
        values[metric].push_back(v);
    };
    for (int variant = 0; variant < variants; ++variant) {
        names.push_back(std::string(1, kVariants[variant]));
        std::vector<const PlayRow*> rows;
        for (const PlayRow& r : all)
            if (r.variant == variant) rows.push_back(&r);
        std::map<int, std::vector<const PlayRow*>> byPlayer;
        for (const PlayRow* r : rows) byPlayer[r->player].push_back(r);
        long long graded = 0, perfects = 0, gold = 0;
        std::map<std::string, int> endings;
        std::vector<double> lengths;
        std::map<int, std::map<std::string, int>> blocks; // by block of ten plays
        std::map<int, int> blockPlays;
        for (const PlayRow* r : rows) {
            graded += r->graded;
            perfects += r->perfects;
            gold += r->gold;
            ++endings[r->ending];
            lengths.push_back(double(r->frames) / 60.0);
            ++blocks[(r->play - 1) / 10][r->ending];
            ++blockPlays[(r->play - 1) / 10];
        }
        // At least 1, so a variant without rows gives shares of 0 and not a division by zero.
        double n = double(std::max<size_t>(rows.size(), 1));
        put("players", std::to_string(byPlayer.size()));
        put("plays", std::to_string(rows.size()));
        put("perfect_entry_share", num(graded ? double(perfects) / double(graded) : 0));
        put("median_play_seconds", num(median(lengths)));
        for (const char* e : {"time", "crash", "airplane"}) put(std::string("ending_") + e + "_share", num(endings[e] / n));
        // Starting values that any block's share can replace. With "time" shares of 0.7 and 0.4 in
        // two blocks, the minimum ends at 0.4.
        double minTime = 1, maxPlane = 0;
        for (auto& [block, counts] : blocks) {
            double bn = double(blockPlays[block]);
            minTime = std::min(minTime, counts["time"] / bn);
            maxPlane = std::max(maxPlane, counts["airplane"] / bn);
        }
        // Without rows the minimum would still be its starting value 1, so 0 is written.
        put("min_time_share_per_ten_plays", num(rows.empty() ? 0 : minTime));
        put("max_airplane_share_per_ten_plays", num(maxPlane));
        put("mean_gold_per_play", num(double(gold) / n));
        // Purchases over the first 30 plays (the levels in force at the 30th) and the longest run of
        // plays without one; plays until every cost list is spent.
        std::vector<double> perUpgrade, gaps, toMax, wallets;
        int neverMaxed = 0;
        for (auto& [player, plays] : byPlayer) {
            // `prev` starts at 0, so levels present at the first play, from a start store too,
            // count as bought.
            int bought = 0, gap = 0, longest = 0, prev = 0;
            for (const PlayRow* r : plays) {
                if (r->play > 30) break;
                int sum = r->levels[0] + r->levels[1] + r->levels[2];
                // Level sums of 0, 1, 1, 1, 2 give gaps of 1, 0, 1, 2, 0, so the longest is 2.
                gap = sum > prev ? 0 : gap + 1;
                longest = std::max(longest, gap);
                prev = bought = sum;
            }
            int span = std::min<int>(30, int(plays.size()));
            // Without a purchase the value is one more than the plays looked at: 31 after 30
            // plays, which ranks behind a player with a single upgrade at 30.
            perUpgrade.push_back(bought ? double(span) / bought : double(span + 1));
            gaps.push_back(longest);
            // Finds the first play at which everything was bought, which again needs the rows in
            // play order.
            auto maxed = std::find_if(plays.begin(), plays.end(), [](const PlayRow* r) { return r->maxed; });
            if (maxed == plays.end()) ++neverMaxed;
            else toMax.push_back((*maxed)->play);
            // Each list has at least one row, because a player enters the map only together with a
            // row.
            wallets.push_back(plays.back()->wallet);
        }
        put("median_plays_per_upgrade_first_30", num(median(perUpgrade)));
        put("median_longest_gap_without_upgrade_first_30", num(median(gaps)));
        put("players_with_cost_lists_spent", std::to_string(toMax.size()));
        // If at least half the players did not get there, the median lies beyond the run: with 200
        // plays it is written as ">200". Otherwise it is the median of those who did.
        put("median_plays_to_spend_cost_lists",
            neverMaxed * 2 >= int(byPlayer.size()) ? ">" + std::to_string(run.plays) : num(median(toMax)));
        put("median_final_wallet", num(median(wallets)));
    }
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
    out += "\n";
    for (const std::string& m : order) {
        out += m;
        for (const std::string& v : values[m]) out += "," + v;
        out += "\n";
    }
    return out;
}

} // namespace sim
