// The remote settings service against real HTTP(S) servers on loopback: fresh copies, the
// ten-minute rule, the kept copy, and every kind of bad answer.
#include "settings_fixture.hpp"

#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "services/settings_service.hpp"
#include "settings/project_server_interface.hpp"
#include "settings/server_object_factory.hpp"
#include "support/fuzz_rounds.hpp"

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <random>
#include <thread>

using nlohmann::json;
using namespace settings_test;

namespace {

// Serves GET /settings with a reply that tests set; a slow reply is cut short at teardown.
class SettingsServer {
public:
    // A reply is held back for at most delayMs; the destructor ends the wait early, so a 1500 ms
    // delay does not stretch the teardown.
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };

    // Takes the httplib server to run, so the same handler serves HTTPS when an SSLServer is
    // passed in. The route is set and the port bound before the thread starts, so url() is valid
    // as soon as the constructor returns.
    explicit SettingsServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server)) {
        m_server->Get("/settings", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            // Counted before the delay, so a request that the client gives up on still shows in
            // hits().
            ++m_hits;
            // Copied because wait_for releases the mutex: reply() may set another reply while this
            // one is held back, and this request must still get its own.
            Reply r = m_reply;
            // The predicate keeps a spurious wake-up from cutting the delay short. With a delay of
            // 0 the wait ends at once.
            m_wake.wait_for(lock, std::chrono::milliseconds(r.delayMs), [this] { return m_closing; });
            res.status = r.status;
            res.set_content(r.body, "application/json");
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop() before the listening loop runs is lost, and the join below would wait for ever.
        while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: the flag is set and the waiting handlers woken before stop() and join(),
    // since the listening thread ends only after its running handlers do.
    ~SettingsServer() {
        {
            // Set under the mutex, so a handler cannot test the flag, miss the notification and
            // then sleep out its whole delay.
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        m_server->stop();
        m_thread.join();
    }

    std::string url(const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + "/settings";
    }
    // Applies to requests that arrive from now on; one already being delayed keeps the reply it
    // copied.
    void reply(Reply r) {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(r);
    }
    int hits() {
        std::lock_guard lock(m_mutex);
        return m_hits;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    // Guards m_reply, m_hits and m_closing, which the test thread shares with the server's handler
    // threads. m_port needs no lock: it is written before the listening thread exists.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Reply m_reply;
    int m_hits = 0;
    bool m_closing = false;
    int m_port = 0;
    std::thread m_thread;
};

// Wraps the values as the service expects them from a server: {"a": 1} becomes {"objects":
// [{"objectType": "game", "values": {"a": 1}}]}.
std::string answer(const json& values) {
    json object = {{"objectType", "game"}, {"values", values}};
    return json{{"objects", json::array({object})}}.dump();
}

// Reads the asset file again on each call, so a test can edit its copy without touching another's.
json shippedValues() { return shippedAssetJson()["gameSettings"]; }

class RemoteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory and the event are static and outlive a test, so both are emptied here and
        // again in TearDown.
        ServerObjectFactory::clear();
        ProjectServerInterface().RegisterServerObjects();
        GameSettingsEvents::GameSettingsUpdated.clear();
        // Counts the events and notes the thread they come on. The callback holds a pointer to
        // this fixture, so TearDown must clear the event before the fixture goes.
        GameSettingsEvents::GameSettingsUpdated.subscribe(this, [this] {
            ++m_updates;
            m_updateThread = std::this_thread::get_id();
        });
        useLocal(shippedValues());
    }
    void TearDown() override {
        GameSettingsEvents::GameSettingsUpdated.clear();
        ServerObjectFactory::clear();
    }

    // Passes the values through text and the asset's own parser, so the local copy is built as a
    // loaded asset is. Call it before start(), which hands m_local to the service.
    void useLocal(const json& values) {
        m_asset = ProjectGameSettingsScriptable::parse(json{{"gameSettings", values}}.dump(), "test asset");
        // An aliasing pointer: it points at the settings inside the asset but shares ownership of
        // the whole asset, so the settings live on when m_asset is replaced.
        m_local = std::shared_ptr<GameSettings>(m_asset, &m_asset->gameSettings);
    }

    // Starts a service on the given folder; a second start on the same folder plays the part of a
    // restart.
    std::unique_ptr<RemoteSettingsService> start(const std::string& dataDir, std::string url = {}) {
        ServiceContext ctx;
        ctx.engine = &m_engine;
        ctx.dataDir = dataDir;
        // The configured address cannot resolve, so a request reaches the test server only if the
        // address in the options wins. The 400 ms limit is what the time-out case counts on.
        ctx.config = {{"settings", {{"url", "http://unused.invalid/"}, {"timeoutMs", 400}}}};
        ctx.options.settingsUrl = url.empty() ? m_server.url() : url;
        return std::make_unique<RemoteSettingsService>(ctx, m_local);
    }

    // Reads the settings (which may start a request), waits for the answer and runs a frame.
    GameSettings& readAndDeliver(RemoteSettingsService& service) {
        // This first read may only start the request. The answer is put in place by the frame, not
        // by the wait, so the settings must be read again afterwards.
        service.getGameSettings();
        service.waitForRequest();
        m_engine.frame();
        return service.getGameSettings();
    }

    // The cast throws std::bad_cast, and so fails the test, if the service hands out another kind
    // of settings.
    static const ProjectGameSettings& project(GameSettings& s) { return dynamic_cast<const ProjectGameSettings&>(s); }

    // Declared before the engine, so it is built first and destroyed last.
    sd::TestPlatform m_platform;
    sd::Engine m_engine;
    SettingsServer m_server;
    TempDir m_data;
    std::shared_ptr<ProjectGameSettingsScriptable> m_asset;
    std::shared_ptr<GameSettings> m_local;
    int m_updates = 0;
    std::thread::id m_updateThread;
};

} // namespace

TEST_F(RemoteSettingsTest, AFreshCopyIsPutInPlaceOnTheMainThreadAtTheNextFrame) {
    json values = shippedValues();
    // The shipped value is 2, so 7 shows that the server's object is in place.
    values["playsForTripleCollect"] = 7;
    values["upgradeSettings"]["earnings"]["goldForCoin"] = 25;
    m_server.reply({200, answer(values)});
    sd::LogCapture log;
    auto service = start(m_data.path);

    EXPECT_EQ(&service->getGameSettings(), m_local.get()); // answered at once, from the local copy
    service->waitForRequest();
    // The answer has arrived by now, but without a frame neither the event nor the new object may
    // show.
    EXPECT_EQ(m_updates, 0);
    EXPECT_EQ(project(service->getGameSettings()).playsForTripleCollect, 2);

    m_engine.frame();
    EXPECT_EQ(m_updates, 1);
    // The test's thread runs the frame, so it stands for the main thread here.
    EXPECT_EQ(m_updateThread, std::this_thread::get_id());
    // Fetched anew, since the service now hands out another object than m_local.
    const auto& fresh = project(service->getGameSettings());
    EXPECT_EQ(fresh.playsForTripleCollect, 7);
    EXPECT_EQ(fresh.upgradeSettings->earnings->goldForCoin, 25);
    EXPECT_TRUE(fresh.complete());
    EXPECT_EQ(log.count("settings:"), 0);
    EXPECT_EQ(m_server.hits(), 1);
    // Compared as parsed JSON, so spacing and key order in the kept file do not matter.
    EXPECT_EQ(json::parse(readFile(m_data.file(RemoteSettingsService::kServerCopyFile))), json::parse(answer(values)));
}

TEST_F(RemoteSettingsTest, ANewRequestStartsOnlyMoreThanTenMinutesAfterTheLastEvenAcrossARestart) {
    m_server.reply({200, answer(shippedValues())});
    auto service = start(m_data.path);
    readAndDeliver(*service);
    ASSERT_EQ(m_server.hits(), 1);

    // The limit itself is still too early: at exactly kRefreshAfterMs no request starts, and one
    // millisecond more lets it through.
    m_platform.clock.addOffsetMillis(RemoteSettingsService::kRefreshAfterMs);
    readAndDeliver(*service);
    EXPECT_EQ(m_server.hits(), 1);
    m_platform.clock.addOffsetMillis(1);
    readAndDeliver(*service);
    EXPECT_EQ(m_server.hits(), 2);
    EXPECT_EQ(m_updates, 2);

    service.reset();
    // The last request is now 300000 ms old. The new service can know that only from the data
    // folder, so it must not ask again.
    m_platform.clock.addOffsetMillis(5 * 60 * 1000);
    service = start(m_data.path);
    readAndDeliver(*service);
    EXPECT_EQ(m_server.hits(), 2);
    // 300000 + 300001 = 600001 ms since the last request, one more than ten minutes.
    m_platform.clock.addOffsetMillis(5 * 60 * 1000 + 1);
    readAndDeliver(*service);
    EXPECT_EQ(m_server.hits(), 3);
}

TEST_F(RemoteSettingsTest, AtMostOneRequestRunsAtATime) {
    // A delay of 300 ms keeps the request running during the second read, yet stays under the 400
    // ms limit so that it still succeeds.
    m_server.reply({200, answer(shippedValues()), 300});
    auto service = start(m_data.path);
    service->getGameSettings();
    ASSERT_TRUE(service->requestRunning());
    // By age alone a second request would now be due; only the running one holds it back.
    m_platform.clock.addOffsetMillis(2 * RemoteSettingsService::kRefreshAfterMs);
    service->getGameSettings();
    service->waitForRequest();
    m_engine.frame();
    EXPECT_EQ(m_server.hits(), 1);
    EXPECT_EQ(m_updates, 1);
}

TEST_F(RemoteSettingsTest, TheKeptCopyIsPutInPlaceAtTheNextStartWithoutTheEvent) {
    json values = shippedValues();
    values["startsForFreeUpgrade"] = 9;
    m_server.reply({200, answer(values)});
    // The temporary service is gone at the end of this statement, so the next start finds nothing
    // but what was written to the folder.
    readAndDeliver(*start(m_data.path));
    ASSERT_EQ(m_updates, 1);

    m_updates = 0;
    auto service = start(m_data.path);
    // Already 9 at the first read, before any frame: the kept copy does not wait for delivery. It
    // is also fresh enough that no request starts.
    EXPECT_EQ(project(service->getGameSettings()).startsForFreeUpgrade, 9);
    m_engine.frame();
    EXPECT_EQ(m_updates, 0);
    EXPECT_EQ(m_server.hits(), 1);
}

TEST_F(RemoteSettingsTest, ADamagedKeptCopyIsSetAsideForTheLocalSettings) {
    // JSON cut off inside the array, as a half-written file would be.
    writeFile(m_data.file(RemoteSettingsService::kServerCopyFile), "{\"objects\": [");
    sd::LogCapture log;
    // With no connection, the outcome depends on the damaged file alone.
    m_platform.reachability.setReachable(false);
    auto service = start(m_data.path);
    EXPECT_EQ(&service->getGameSettings(), m_local.get());
    EXPECT_EQ(log.count("the kept server copy"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_data.file(std::string(RemoteSettingsService::kServerCopyFile) + ".bad")));
    EXPECT_EQ(m_server.hits(), 0); // no connection: no request
}

TEST_F(RemoteSettingsTest, AFailedAnswerKeepsTheCurrentObjectWithOneLine) {
    struct Case {
        const char* name;
        SettingsServer::Reply reply;
        const char* line;
    };
    // Each answer is refused as a whole. The 404 carries a good body, to show that the status
    // decides before the content does.
    const Case cases[] = {
        {"time-out", {200, answer(shippedValues()), 1500}, "no answer within 400 ms"},
        {"server error", {500, "{}"}, "answered HTTP 500"},
        {"not found", {404, answer(shippedValues())}, "answered HTTP 404"},
        {"not JSON", {200, "<html>busy</html>"}, "is not JSON"},
        {"no game object", {200, R"({"objects": [{"objectType": "ads", "values": {}}]})"}, "no settings object of type \"game\""},
        {"values not an object", {200, R"({"objects": [{"objectType": "game", "values": [1]}]})"}, "no settings object"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that no kept copy or request time from the case before
        // stops the request.
        TempDir data;
        m_server.reply(c.reply);
        m_updates = 0;
        sd::LogCapture log;
        auto service = start(data.path);
        GameSettings& after = readAndDeliver(*service);
        EXPECT_EQ(&after, m_local.get()) << c.name;
        EXPECT_EQ(m_updates, 0) << c.name;
        // Exactly one line in all, and the next check shows that it is the one naming this fault.
        EXPECT_EQ(log.count("settings:"), 1) << c.name;
        EXPECT_EQ(log.count(c.line), 1) << c.name;
        // A refused answer must not be kept, or the next start would read it back.
        EXPECT_FALSE(std::filesystem::exists(data.file(RemoteSettingsService::kServerCopyFile))) << c.name;
    }
}

TEST_F(RemoteSettingsTest, AnAnswerWithFaultyPartsIsRepairedAndPutInPlaceWithOneLine) {
    // A local copy that differs from the defaults, to tell the two apart.
    json local = shippedValues();
    // The default is true, so false can only come from the local copy. Likewise the speed 9
    // differs from the default 7, and the cost list from the default of none.
    local["gameplaySettings"]["countdownTimer"] = false;
    local["gameplaySettings"]["backflipRotationSpeed"] = 9;
    local["upgradeSettings"]["speed"]["cost"] = {1, 2, 3};
    useLocal(local);

    // edit damages a good answer, check looks at the repaired settings, and line is text that the
    // one log line must contain.
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::function<void(const ProjectGameSettings&)> check;
        const char* line;
    };
    // Two rules are tested: a plain value of the wrong type falls back to its default, while a
    // missing record or an unusable list comes from the local copy. In {50, 1e12} the second
    // number does not fit an int32_t, and the whole list is replaced, not just that entry.
    const Case cases[] = {
        {"wrong types",
         [](json& v) {
             v["playsForTripleCollect"] = "7";
             v["gameplaySettings"]["countdownTimer"] = "yes";
         },
         [](const ProjectGameSettings& s) {
             // The text "7" is not converted to a number; the default 2 stands.
             EXPECT_EQ(s.playsForTripleCollect, 2);
             EXPECT_TRUE(s.gameplaySettings->countdownTimer); // the default, not the local copy's
         },
         "gameplaySettings.countdownTimer (got string)"},
        {"missing nested record", [](json& v) { v.erase("gameplaySettings"); },
         [](const ProjectGameSettings& s) {
             // The whole record comes from the local copy, hence false and 9 where the defaults
             // are true and 7.
             EXPECT_FALSE(s.gameplaySettings->countdownTimer);
             EXPECT_FLOAT_EQ(s.gameplaySettings->backflipRotationSpeed, 9.0f);
             EXPECT_TRUE(s.gameplaySettings->upgradeArrows);
         },
         "taken from the local settings: gameplaySettings"},
        {"missing cost list", [](json& v) { v["upgradeSettings"]["speed"].erase("cost"); },
         [](const ProjectGameSettings& s) { EXPECT_EQ(*s.upgradeSettings->speed->cost, (std::vector<int32_t>{1, 2, 3})); },
         "upgradeSettings.speed.cost"},
        {"unusable cost list", [](json& v) { v["upgradeSettings"]["speed"]["cost"] = {50, 1e12}; },
         [](const ProjectGameSettings& s) { EXPECT_EQ(*s.upgradeSettings->speed->cost, (std::vector<int32_t>{1, 2, 3})); },
         "upgradeSettings.speed.cost (got array)"},
    };
    for (const auto& c : cases) {
        TempDir data;
        // Starts from the shipped values, not the edited local ones, so a value taken from the
        // local copy stands out.
        json values = shippedValues();
        c.edit(values);
        m_server.reply({200, answer(values)});
        m_updates = 0;
        sd::LogCapture log;
        auto service = start(data.path);
        const auto& s = project(readAndDeliver(*service));
        EXPECT_EQ(m_updates, 1) << c.name;
        EXPECT_NE(&s, m_local.get()) << c.name;
        // Must hold before check runs, since the checks follow the pointers to nested records.
        ASSERT_TRUE(s.complete()) << c.name;
        c.check(s);
        EXPECT_EQ(log.count("settings:"), 1) << c.name;
        EXPECT_EQ(log.count(c.line), 1) << c.name << ": " << (log.lines().empty() ? "" : log.lines().back());
    }
}

TEST_F(RemoteSettingsTest, NoRequestWithoutAnAddressOrAConnection) {
    // Neither the configuration nor the options give an address here.
    ServiceContext ctx;
    ctx.engine = &m_engine;
    ctx.dataDir = m_data.path;
    RemoteSettingsService unconfigured(ctx, m_local);
    EXPECT_EQ(&unconfigured.getGameSettings(), m_local.get());
    EXPECT_FALSE(unconfigured.requestRunning());

    m_server.reply({200, answer(shippedValues())});
    m_platform.reachability.setReachable(false);
    auto offline = start(m_data.path);
    readAndDeliver(*offline);
    EXPECT_EQ(m_server.hits(), 0);
    // The read without a connection did not count as a request: the same service asks at once,
    // with no change of the clock.
    m_platform.reachability.setReachable(true);
    readAndDeliver(*offline);
    EXPECT_EQ(m_server.hits(), 1);
}

TEST_F(RemoteSettingsTest, AServerCertificateThatCannotBeVerifiedIsRefused) {
    TempDir keys;
    std::string cert = keys.file("cert.pem"), key = keys.file("key.pem");
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl could not make a test certificate";
    SettingsServer tls(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
    tls.reply({200, answer(shippedValues())});

    sd::LogCapture log;
    auto service = start(m_data.path, tls.url("https"));
    GameSettings& after = readAndDeliver(*service);
    EXPECT_EQ(&after, m_local.get());
    EXPECT_EQ(m_updates, 0);
    // The handshake fails before a request is sent, so the handler never runs.
    EXPECT_EQ(tls.hits(), 0);
    EXPECT_EQ(log.count("certificate"), 1);
}

// Faulty servers: seeded mutations of a good answer (numbers beyond a double or an int, wrong
// types, deep nesting, cut or flipped bytes) and odd statuses. The game always plays on complete
// settings, says at most one line per start, and a kept copy reads back at the next start.
TEST_F(RemoteSettingsTest, FaultyServersLeaveCompleteSettingsAndAtMostOneLine) {
    const std::string good = answer(shippedValues());
    const char* const tokens[] = {"1e400", "-1e400", "-2147483649", "9223372036854775808", "null", "\"7\"", "[]",
                                  "{}", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", "\"\\ud800\""};
    // dump() without indentation puts no space after a colon, so a value's text begins at the next
    // character.
    std::vector<size_t> colons;
    for (size_t i = 0; i < good.size(); ++i)
        if (good[i] == ':') colons.push_back(i);
    const int rounds = fuzz::rounds(40);
    std::mt19937 rng(fuzz::seed(36));
    // Picks an index from 0 to n - 1; n must not be 0, or n - 1 would wrap round.
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SettingsServer::Reply reply{200, good};
        // A reference into the reply, so the edits below change what is served.
        std::string& body = reply.body;
        switch (pick(5)) {
        case 0: { // one value (or a whole record) replaced
            // In {"a":12,"b":3} the first colon is at 4, so at = 5 and end = 7, and "12" is
            // replaced. Where the value is a record, the cut ends at the first comma or brace
            // inside it, which often leaves broken JSON.
            size_t at = colons[pick(colons.size())] + 1;
            size_t end = body.find_first_of(",}", at);
            body.replace(at, end - at, tokens[pick(std::size(tokens))]);
            break;
        }
        case 1:
            // Changes one to four bytes. The mask is 1 to 127, never 0, so each step alters its
            // byte.
            for (size_t n = 1 + pick(4); n > 0; --n) body[pick(body.size())] ^= char(1 + pick(127));
            break;
        case 2:
            // The new length is at most size - 1, so at least one byte is lost; 0 leaves an empty
            // body.
            body.resize(pick(body.size()));
            break;
        case 3: { // a deep nesting where a value was
            // Up to 100000 levels, to show that nesting in an answer cannot exhaust the stack.
            size_t at = colons[pick(colons.size())] + 1, depth = 1 + pick(100000);
            body.replace(at, body.find_first_of(",}", at) - at, std::string(depth, '[') + std::string(depth, ']'));
            break;
        }
        default: {
            const int statuses[] = {204, 301, 400, 500, 503};
            reply.status = statuses[pick(std::size(statuses))];
            // About half of these keep the good body, which must not be used under such a status.
            if (pick(2)) body.clear();
            break;
        }
        }
        TempDir data;
        m_server.reply(reply);
        {
            sd::LogCapture log;
            auto service = start(data.path);
            const auto& s = project(readAndDeliver(*service));
            EXPECT_TRUE(s.complete());
            EXPECT_LE(log.count("settings:"), 1) << (log.lines().empty() ? "" : log.lines().back());
            // A log message that quoted a faulty body could carry its line breaks along.
            for (const auto& line : log.lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
        // The first service and its log ended with the block above, so this count covers the
        // restart alone.
        sd::LogCapture log;
        auto again = start(data.path); // within ten minutes: the kept copy, if any, and no request
        EXPECT_TRUE(project(again->getGameSettings()).complete());
        m_engine.frame();
        EXPECT_LE(log.count("settings:"), 1) << (log.lines().empty() ? "" : log.lines().back());
    }
}
