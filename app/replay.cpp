/*
 * Records a run as lines of JSON and plays such a record back headless. Recording puts a clock
 * that is sampled per frame in front of the platform's, writes a header with the options, settings
 * and store, then a line per frame and per outside answer, and closes with the end state. Playing
 * reads the whole record first, fills a data folder from the header, installs test platform
 * services, feeds the frames to a new Program and compares where it ends with the recorded end.
 * Both sides build that end state with the same function, so any difference comes from the run
 * itself and not from how it was written down.
 */
#include "app/replay.hpp"

#include "engine/core/file_text.hpp"
#include "app/program.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "gameplay/player.hpp"
#include "services/outside_answers.hpp"
#include "services/settings_service.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <stdlib.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Goes into the header's "format" field; runReplay returns 2 for a file whose first line holds
// anything else there.
constexpr const char* kFormat = "splashdown-replay";
constexpr int kVersion = 2; // 2: answer lines (remote settings, ad outcomes) between the frames

// The platform's clock read once per frame: the record keeps that instant and a replay gives it
// back, so reads within a frame agree in both runs.
class FrameClock final : public sd::WallClock {
public:
    // Samples at once, so a reading made before the first frame gets a real instant and not the
    // initial 0.
    explicit FrameClock(std::unique_ptr<sd::WallClock> inner) : m_inner(std::move(inner)) { sample(); }
    // The base class's offset is added at each read; m_now keeps the inner clock's own reading
    // without it.
    int64_t utcMillis() const override { return m_now.load() + offsetMillis(); }
    int utcOffsetSeconds(int64_t utc) const override { return m_inner->utcOffsetSeconds(utc); }
    void sample() { m_now.store(m_inner->utcMillis()); }

private:
    // The clock that was installed before this one; startRecording takes it out of the platform
    // and hands it over here.
    std::unique_ptr<sd::WallClock> m_inner;
    // Atomic, so a read on another thread during sample() gets either the old instant or the new
    // one, whole.
    std::atomic<int64_t> m_now{0};
};

// Each value becomes a triple such as ["coins","int",5]. The type name tells seedStore which
// setter to use, so the value returns to the store with the type it had.
json storeJson(const sd::PrefsStore& store) {
    json out = json::array();
    for (const std::string& key : store.keys()) {
        auto v = store.get(key);
        // A key whose value cannot be read is left out and does not appear as null.
        if (!v) continue;
        // The variant is tried as int, then as float; what remains is taken as a string, and
        // std::get would throw if it were something else.
        if (auto* i = std::get_if<int32_t>(&*v)) out.push_back({key, "int", *i});
        else if (auto* f = std::get_if<float>(&*v)) out.push_back({key, "float", *f});
        else out.push_back({key, "string", std::get<std::string>(*v)});
    }
    return out;
}

// Where the run stands: its frame count, scene, the play's outcome and the whole store.
json endState(sd::Engine& engine) {
    json end;
    end["frames"] = engine.frameCount();
    // -1 stands for no scene at all, which keeps the field a number in both runs.
    end["scene"] = engine.scene() ? engine.scene()->buildIndex() : -1;
    // Stays null when the scene has no Player, so a run that ended in a play and one that ended
    // elsewhere differ in this field.
    end["play"] = nullptr;
    if (Player* p = engine.findComponent<Player>()) {
        end["play"] = {{"ended", p->gameEnded}, {"timer", p->timerCurrent}, {"height", p->maxHeigth},
                       {"backflips", p->currentSpins}, {"dives", p->currentDives}, {"gold", p->goldCollected}};
    }
    // Without a store the field is missing, and compareEnds then reads it as an empty list.
    if (auto* store = engine.system<sd::PrefsStore>()) end["store"] = storeJson(*store);
    return end;
}

} // namespace

// Writes the record while the engine runs. Frame lines and answer lines share one stream, so their
// order in the file is the order in which they happened, and parseAnswer depends on that. As an
// engine system it gets the closing call from the engine's shutdown; m_done makes the end line
// come out once even if finishRecording was called before.
class ReplayRecorder : public sd::EngineSystem, public outside::Listener {
public:
    ReplayRecorder(sd::Engine& engine, std::ofstream out, FrameClock* clock)
        : m_engine(engine), m_out(std::move(out)), m_clock(clock) {
        outside::listen(this);
    }
    // Withdraws the listener, so no answer can reach a recorder that is gone.
    ~ReplayRecorder() override { outside::listen(nullptr); }

    // Within frame N, after its frame line: the answer line says N.
    void settingsAnswer(const std::string& body) override {
        // The body is outside text and may hold bytes that are not UTF-8. With the default handler
        // dump() would throw on them; here they become replacement characters.
        m_out << json{{"at", m_engine.frameCount()}, {"settings", body}}.dump(-1, ' ', false, json::error_handler_t::replace)
              << '\n';
    }
    void adOutcome(std::string_view format, outside::AdResult result) override {
        // The result is written by name, and parseAnswer turns the name back with adResultNamed.
        // The format is not read back.
        m_out << json{{"at", m_engine.frameCount()}, {"ad", outside::adResultName(result)}, {"format", format}}.dump()
              << '\n';
    }

    // Has to run before the engine's frame, because it fixes the instant that the frame will read.
    void frame(sd::Engine& engine, double seconds) {
        if (m_done) return;
        // Must come before the line is built: the clock value written below is the sample taken
        // here.
        m_clock->sample();
        sd::Input::Raw raw = engine.input().raw();
        // Nine values in the order parseFrame reads them. The flags are written as 0 or 1, not
        // true or false, because parseFrame takes a line only if all its values are numbers.
        json line = {seconds,      sd::Platform::clock().utcMillis(), int(raw.held), int(raw.sawDown), int(raw.sawUp),
                     raw.position.x, raw.position.y, int(engine.appPaused()),
                     int(sd::Platform::reachability().internetReachable())};
        m_out << line.dump() << '\n';
    }

    // Reached from the engine's shutdown or from finishRecording, whichever comes first; the
    // second call returns at once.
    void shutdown(sd::Engine& engine) override {
        if (m_done) return;
        m_done = true;
        // Stops listening before the end line is written: runReplay stops reading at that line, so
        // it has to be the last.
        outside::listen(nullptr);
        m_out << json{{"end", endState(engine)}}.dump() << '\n';
        m_out.flush();
        // A stream stays failed after a bad write, so one test after the flush also covers the
        // frame lines written long before.
        if (!m_out) sd::Log::error("replay: the record could not be written whole");
    }

private:
    sd::Engine& m_engine;
    std::ofstream m_out;
    // Not owned. The platform holds the clock, so it must stay installed for as long as frames are
    // recorded.
    FrameClock* m_clock;
    bool m_done = false;
};

// The remote settings' files in the data folder: the last good answer the game starts from.
constexpr const char* kSettingsFiles[] = {RemoteSettingsService::kServerCopyFile, RemoteSettingsService::kLastRequestFile};

// Opens the file and reads the settings before it touches the platform, so a StartupError from
// here leaves the old clock in place.
ReplayRecorder* startRecording(sd::Engine& engine, const Options& o, const std::string& settingsPath,
                               const std::string& dataDir) {
    std::ofstream out(o.record, std::ios::binary | std::ios::trunc);
    if (!out) throw StartupError("cannot write the record " + o.record);
    // With exceptions off, bad JSON gives a discarded value. A file that cannot be read becomes
    // the empty text, which does not parse either, so the one check below covers both.
    json settings = json::parse(sd::readFileText(settingsPath).value_or(""), nullptr, false);
    if (settings.is_discarded()) throw StartupError("cannot read the settings in force, " + settingsPath);
    // setClock returns the clock it takes out. A SystemClock fills the place for the moment in
    // which the old one is being wrapped.
    auto clock = std::make_unique<FrameClock>(sd::Platform::setClock(std::make_unique<sd::SystemClock>()));
    // Taken before the move below; the recorder needs it to call sample().
    FrameClock* frameClock = clock.get();
    sd::Platform::setClock(std::move(clock));
    auto* store = engine.system<sd::PrefsStore>();
    // Read through the new frame clock, so the header holds the sampled instant.
    int64_t now = sd::Platform::clock().utcMillis();
    json header = {{"format", kFormat},
                   {"version", kVersion},
                   {"seed", o.seed},
                   {"scene", o.scene},
                   {"ads", o.ads},
                   {"offline", o.offline},
                   {"lang", o.lang},
                   {"locales", sd::Platform::locales().preferred()},
                   {"controlScheme", o.controlScheme},
                   {"settingsUrl", o.settingsUrl},
                   {"settings", settings},
                   {"store", store ? storeJson(*store) : json::array()},
                   {"clock", now},
                   {"zone", sd::Platform::clock().utcOffsetSeconds(now)},
                   {"online", sd::Platform::reachability().internetReachable()}};
    // Only files that exist are listed, so the replay starts without the ones the recorded run did
    // not have.
    json files = json::object();
    for (const char* name : kSettingsFiles) {
        std::string path = dataDir + "/" + name;
        if (fs::is_regular_file(path)) files[name] = sd::readFileText(path).value_or("");
    }
    header["files"] = files;
    // dump() without an indent keeps the header on one line, which runReplay reads with a single
    // getline.
    out << header.dump() << '\n';
    return engine.addSystem<ReplayRecorder>(engine, std::move(out), frameClock);
}

void recordFrame(ReplayRecorder& recorder, sd::Engine& engine, double seconds) { recorder.frame(engine, seconds); }

void finishRecording(ReplayRecorder& recorder, sd::Engine& engine) { recorder.shutdown(engine); }

// ---- playing a record ----

namespace {

// One recorded frame: the nine values of its own line, plus the settings answers that parseAnswer
// adds from the lines after it.
struct Frame {
    double seconds = 0;
    int64_t clock = 0;
    sd::Input::Raw raw;
    bool paused = false, online = true;
    std::vector<std::string> settings; // answers put in place during the frame
};

// An answer line of version 2: false when it is not one, or names another frame than the last.
bool parseAnswer(const json& j, std::vector<Frame>& frames, std::vector<outside::AdResult>& ads) {
    // Asking for an unsigned number refuses negative and fractional frame numbers before get() is
    // called.
    if (!j.is_object() || !j.contains("at") || !j["at"].is_number_unsigned()) return false;
    // Frames count from 1 and an answer follows its frame's line. After three frame lines only
    // "at": 3 is accepted.
    if (frames.empty() || j["at"].get<uint64_t>() != frames.size()) return false;
    if (j.contains("settings") && j["settings"].is_string()) {
        frames.back().settings.push_back(j["settings"].get<std::string>());
        return true;
    }
    if (j.contains("ad") && j["ad"].is_string()) {
        auto result = outside::adResultNamed(j["ad"].get<std::string>());
        if (!result) return false;
        // Ad outcomes go into one list for the whole run and are used in order; settings answers
        // stay with their frame.
        ads.push_back(*result);
        return true;
    }
    return false;
}

bool parseFrame(const json& j, Frame& f) {
    // Nine is the number of values that ReplayRecorder::frame writes.
    if (!j.is_array() || j.size() != 9) return false;
    // Checked for all values first, so none of the get() calls below meets a value that is not a
    // number.
    for (const json& v : j)
        if (!v.is_number()) return false;
    f.seconds = j[0].get<double>();
    f.clock = j[1].get<int64_t>();
    f.raw.held = j[2].get<int>() != 0;
    f.raw.sawDown = j[3].get<int>() != 0;
    f.raw.sawUp = j[4].get<int>() != 0;
    f.raw.position = {j[5].get<float>(), j[6].get<float>()};
    f.paused = j[7].get<int>() != 0;
    f.online = j[8].get<int>() != 0;
    // A frame must last more than 0 and less than 10 seconds; otherwise runReplay refuses the
    // whole file at this line.
    return f.seconds > 0 && f.seconds < 10;
}

// Writes the recorded store through a PrefsStore of its own, which is flushed and gone before
// Program opens the same folder.
void seedStore(const std::string& dataDir, const json& entries) {
    sd::PrefsStore store(dataDir);
    store.deleteAll();
    for (const json& e : entries) {
        // An entry that is not a [key, type, value] triple is skipped, and so is one whose value
        // does not fit its type name.
        if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string()) continue;
        std::string key = e[0], type = e[1];
        if (type == "int" && e[2].is_number_integer()) store.setInt(key, e[2].get<int32_t>());
        else if (type == "float" && e[2].is_number()) store.setFloat(key, e[2].get<float>());
        else if (type == "string" && e[2].is_string()) store.setString(key, e[2].get<std::string>());
    }
    if (!store.flush()) throw StartupError("cannot write the recorded store in " + dataDir);
}

// One line per difference, the store's key by key.
int compareEnds(const json& want, const json& got, std::ostream& err) {
    int differences = 0;
    // A missing field reads as null, so a field missing on one side and null on the other counts
    // as equal.
    for (const char* field : {"frames", "scene", "play"})
        if (want.value(field, json()) != got.value(field, json())) {
            err << "replay: " << field << " recorded " << want.value(field, json()).dump() << ", replayed "
                << got.value(field, json()).dump() << "\n";
            ++differences;
        }
    // Keyed by store key, so the order in which the two stores list their entries does not matter.
    std::map<std::string, json> a, b;
    for (const json& e : want.value("store", json::array())) a[e[0]] = e;
    for (const json& e : got.value("store", json::array())) b[e[0]] = e;
    // Finds changed and vanished keys; the second loop finds new ones. With a=1, b=2 recorded and
    // b=3, c=4 replayed, this loop counts a and b and the next counts c: three differences.
    for (auto& [key, e] : a)
        if (!b.count(key) || b[key] != e) {
            err << "replay: store key " << key << " recorded " << e.dump() << ", replayed "
                << (b.count(key) ? b[key].dump() : "nothing") << "\n";
            ++differences;
        }
    for (auto& [key, e] : b)
        if (!a.count(key)) {
            err << "replay: store key " << key << " appeared: " << e.dump() << "\n";
            ++differences;
        }
    return differences;
}

} // namespace

// The record is read to its end before a folder is made or a platform service replaced, so a file
// that cannot be played changes nothing. Code 2 is returned only from that part; later failures
// give 1.
int runReplay(const Options& options, std::ostream& out, std::ostream& err) {
    std::ifstream in(options.replay, std::ios::binary);
    std::string line;
    json header;
    // If the file does not open or is empty, the header stays null and fails the is_object() test
    // below.
    if (in && std::getline(in, line)) header = json::parse(line, nullptr, false);
    const json* versionField = header.is_object() && header.contains("version") ? &header["version"] : nullptr;
    // A missing version, or one that is not an integer, becomes 0 and is refused with the other
    // versions below 1.
    const int version = versionField && versionField->is_number_integer() ? versionField->get<int>() : 0;
    if (!header.is_object() || !header.contains("format") || header["format"] != kFormat || version < 1 ||
        version > kVersion || !header.contains("settings") || !header.contains("store")) {
        err << "splashdown: " << options.replay << " is not a replay this version can play\n";
        return 2;
    }
    std::vector<Frame> frames;
    std::vector<outside::AdResult> ads;
    json end;
    size_t lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        json j = json::parse(line, nullptr, false);
        Frame f;
        if (j.is_object() && j.contains("end")) {
            end = j["end"];
            break;
        }
        // In version 1 an object other than the end line drops through to parseFrame, which
        // refuses it.
        if (version >= 2 && j.is_object()) {
            if (parseAnswer(j, frames, ads)) continue;
            err << "splashdown: " << options.replay << ":" << lineNo << " is not an answer of the frame before it\n";
            return 2;
        }
        if (j.is_discarded() || !parseFrame(j, f)) {
            err << "splashdown: " << options.replay << ":" << lineNo << " is not a frame\n";
            return 2;
        }
        frames.push_back(f);
    }
    if (end.is_null()) err << "splashdown: the record has no end state (the run did not end); playing what is there\n";

    // A given folder must be new or empty: the replay's store replaces whatever is there.
    std::error_code ec;
    if (!options.dataDir.empty() && fs::exists(options.dataDir, ec) && !fs::is_empty(options.dataDir, ec)) {
        err << "splashdown: --data-dir " << options.dataDir << " is not empty; a replay needs a folder of its own\n";
        return 1;
    }
    bool ownDir = options.dataDir.empty();
    std::string dataDir = options.dataDir;
    if (ownDir) {
        // mkdtemp replaces the six X's in the string itself, so afterwards the pattern is the
        // folder's name.
        std::string pattern = (fs::temp_directory_path() / "splashdown-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            err << "splashdown: no scratch folder for the replay\n";
            return 1;
        }
        dataDir = pattern;
    }
    // Removes the scratch folder on every return from here on, failures included. A folder given
    // with --data-dir is kept.
    struct Cleanup {
        std::string dir;
        bool own;
        ~Cleanup() {
            std::error_code ec;
            if (own) fs::remove_all(dir, ec);
        }
    } cleanup{dataDir, ownDir};

    // What shapes the run comes from the header, with a default for a missing field; only the log
    // level and the analytics output come from this command line.
    Options o;
    o.headless = true;
    o.dataDir = dataDir;
    o.seed = header.value("seed", uint64_t(1));
    o.scene = header.value("scene", 0);
    o.ads = header.value("ads", std::string("fill"));
    o.offline = header.value("offline", false);
    o.lang = header.value("lang", std::string());
    o.controlScheme = header.value("controlScheme", std::string("free"));
    o.logLevel = options.logLevel;
    o.analyticsOut = options.analyticsOut; // the replayed run's events, to set beside the recorded ones
    o.systemPlatform = false;
    o.settingsFile = dataDir + "/replay-settings.json";
    try {
        fs::create_directories(dataDir);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the program boots.
        std::ofstream(o.settingsFile, std::ios::binary) << header["settings"].dump(2);
        seedStore(dataDir, header["store"]);
        for (const char* name : kSettingsFiles)
            if (header.contains("files") && header["files"].is_object() && header["files"].contains(name) &&
                header["files"][name].is_string())
                std::ofstream(dataDir + "/" + name, std::ios::binary) << header["files"][name].get<std::string>();
    } catch (const std::exception& e) {
        err << "splashdown: " << e.what() << "\n";
        return 1;
    }

    // The services are replaced before Program is built, so its boot already runs against them.
    sd::Platform::setHaptics(std::make_unique<sd::RecordingHaptics>());
    sd::Platform::setUrlOpener(std::make_unique<sd::RecordingUrlOpener>());
    auto reach = std::make_unique<sd::SettableReachability>(header.value("online", true));
    // Kept to change the connection before each frame; the platform owns the object. The same
    // holds for testClock below.
    sd::SettableReachability* reachability = reach.get();
    sd::Platform::setReachability(std::move(reach));
    auto clock = std::make_unique<sd::TestClock>(header.value("clock", sd::TestClock::kDefaultUtcMillis),
                                                 header.value("zone", 0));
    sd::TestClock* testClock = clock.get();
    sd::Platform::setClock(std::move(clock));
    std::vector<std::string> locales = header.value("locales", std::vector<std::string>{});
    sd::Platform::setLocales(std::make_unique<sd::FixedLocales>(locales.empty() ? std::vector<std::string>{"en"} : locales));

    // Version 1 kept no outcomes: its ads end as the recorded ads mode has them.
    if (version >= 2) outside::replayAdOutcomes(std::move(ads));
    int differences = 0;
    try {
        // Lives inside the try block, so it is destroyed before cleanup removes the folder it
        // works in.
        Program program(o);
        program.boot();
        sd::Engine& e = program.engine();
        for (const Frame& f : frames) {
            // Delivered where the fetched answer was: with the frame's other main-thread posts.
            for (const std::string& body : f.settings)
                e.post([body] {
                    if (!outside::deliverSettingsAnswer(body))
                        sd::Log::warn("replay: no settings service takes the recorded answer");
                });
            // The pause came between frames, when the clock still read the last frame's instant.
            if (f.paused != e.appPaused()) e.setAppPaused(f.paused);
            // Input, clock and connection are set before the frame runs, as the recorder noted
            // them before the frame ran.
            e.input().setRaw(f.raw);
            testClock->setUtcMillis(f.clock);
            reachability->setReachable(f.online);
            // Uses the recorded duration, not a measured one, so the game advances by the same
            // steps.
            program.frame(f.seconds);
        }
        // Taken before the shutdown, while the scene, the player and the store can still be read.
        json got = endState(e);
        if (!end.is_null()) differences = compareEnds(end, got, err);
        e.shutdown();
    } catch (const StartupError& e) {
        err << "splashdown: " << e.what() << "\n";
        return 1;
    }
    // The frames were played, but without a recorded end there is nothing to confirm them, so the
    // result is not 0.
    if (end.is_null()) return 1;
    if (differences) {
        err << "splashdown: the replay of " << frames.size() << " frames ended differently (" << differences
            << " differences)\n";
        return 1;
    }
    out << "Replayed " << frames.size() << " frames: the run ended as recorded.\n";
    return 0;
}
