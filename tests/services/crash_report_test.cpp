// Crash reporting end to end: a child process dies of a fatal signal and leaves a report; the
// next start queues it as an analytics event and sets it aside.
#include "engine/core/file_text.hpp"
#include "engine/core/core.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/crash/crash_handlers.hpp"
#include "services/crash/crash_reporter.hpp"
#include "services/varosh.hpp"
#include "support/json_lines.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Opening the folder with an error code turns a missing folder into an empty list instead of an
// exception. The search does not go into subfolders, so a report moved to "sent" no longer counts.
std::vector<fs::path> reportsIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename().string().rfind("crash-", 0) == 0) found.push_back(e.path());
    return found;
}

// Plays both halves of a crash in one temporary folder: crashChild() leaves a report in crashDir,
// and nextStart() runs an engine that picks it up and writes events.jsonl beside it. The tests
// then compare the two places.
struct CrashReportTest : ::testing::Test {
    TempDir folder;
    // Members are initialised in declaration order, so this must stay below folder, and crashDir
    // below this.
    const fs::path dir = folder.path;
    const fs::path crashDir = dir / "crash";
    void SetUp() override { fs::create_directories(crashDir); }
    // Signal handlers and the facade belong to the whole process, so what one test installs would
    // otherwise still be there for the next.
    void TearDown() override {
        CrashHandlers::uninstall();
        Varosh::reset();
    }

    // Runs a child that installs the handlers and dies of `signal`; returns how it ended.
    int crashChild(int signal, const std::string& session) {
        // The signal has to kill a process, so a forked child takes it and the test runner lives
        // on in the parent.
        pid_t child = fork();
        if (child == 0) {
            // What the handler hands on to is the default (not a sanitizer's handler, say).
            for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(s, SIG_DFL);
            // Must follow the loop above, which would otherwise replace the new handlers with the
            // defaults.
            CrashHandlers::install(crashDir.string(), session);
            raise(signal);
            // Reached only if the signal did not end the child. Status 0 then makes WIFSIGNALED
            // false, and _exit keeps the child from running the exit handlers it copied from the
            // test runner.
            _exit(0);
        }
        int status = 0;
        // Blocks until the child has ended, so callers can look for its report straight away.
        waitpid(child, &status, 0);
        return status;
    }

    // The next start: services with analytics, a scene holding the reporter, frames until it is done.
    struct NextStart {
        // Declared first and so destroyed last, after this struct has let go of the pipeline.
        sd::Engine engine;
        std::shared_ptr<AnalyticsPipeline> pipeline;
        CrashReporter* reporter = nullptr;
    };
    std::unique_ptr<NextStart> nextStart(const std::string& folderOverride = {}) {
        auto run = std::make_unique<NextStart>();
        ServiceContext ctx;
        ctx.engine = &run->engine;
        ctx.dataDir = dir.string();
        ctx.options.analyticsOut = (dir / "events.jsonl").string();
        run->pipeline = std::make_shared<AnalyticsPipeline>(ctx);
        // Installed before the scene loads, so analytics is in place when the reporter comes to
        // life.
        Varosh::Analytics.install(run->pipeline);
        run->engine.registerScene(0, "title", [&](sd::Scene& s) {
            run->reporter = s.createObject("crash")->addComponent<CrashReporter>();
            run->reporter->crashFolder = folderOverride;
        });
        run->engine.loadSceneImmediately(0);
        // Stops as soon as the reporter has a status. If none comes, 600 frames with a pause of at
        // least 1 ms each end the wait after 0.6 s or more, and the status checks in the tests
        // fail instead of hanging.
        for (int i = 0; i < 600 && !run->reporter->status(); ++i) {
            run->engine.frame();
            usleep(1000);
        }
        // Gets the queued events into events.jsonl before outLines() reads it.
        run->pipeline->flush();
        return run;
    }
    std::vector<json> outLines() const { return readJsonLines((dir / "events.jsonl").string()); }
};

} // namespace

TEST_F(CrashReportTest, EachFatalSignalLeavesAReportAndStillEndsTheProcess) {
    const std::pair<int, const char*> signals[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGBUS, "SIGBUS"}};
    for (auto [signal, name] : signals) {
        SCOPED_TRACE(name);
        // Clears the previous signal's report, so the count of one below speaks for this round
        // alone.
        for (auto& old : reportsIn(crashDir)) fs::remove(old);
        int status = crashChild(signal, "session-under-test");
        // Has to hold before the next check, because WTERMSIG means something only for a child
        // killed by a signal.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        auto reports = reportsIn(crashDir);
        ASSERT_EQ(reports.size(), 1u);
        auto report = CrashReports::parse(reports[0].filename().string(), sd::readFileText(reports[0]).value_or(""));
        EXPECT_EQ(report.signalName, name);
        EXPECT_EQ(report.signalNumber, signal);
        EXPECT_EQ(report.session, "session-under-test");
        EXPECT_FALSE(report.time.empty());
        EXPECT_NE(report.backtrace.find('['), std::string::npos) << "at least one frame with its address";
    }
}

TEST_F(CrashReportTest, AReportFromTheLastRunIsQueuedAndSetAsideAtTheNextStart) {
    ASSERT_TRUE(WIFSIGNALED(crashChild(SIGSEGV, "crashed-session")));
    ASSERT_EQ(reportsIn(crashDir).size(), 1u);
    // The name is kept now because the next start moves the file away.
    std::string file = reportsIn(crashDir)[0].filename().string();

    auto run = nextStart();
    ASSERT_EQ(run->reporter->status(), CrashFolderStatus::Writable);
    EXPECT_TRUE(CrashHandlers::installed());
    auto lines = outLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "crash_report");
    EXPECT_EQ(lines[0]["kind"], "analytics");
    json params = lines[0]["params"];
    // Parameters arrive as an array of [name, value] pairs in sending order, which is why they are
    // checked by index.
    ASSERT_EQ(params.size(), 6u);
    EXPECT_EQ(params[0], json::parse(R"(["signal","SIGSEGV"])"));
    EXPECT_EQ(params[1], json::array({"signal_number", SIGSEGV}));
    EXPECT_EQ(params[3], json::parse(R"(["crashed_session","crashed-session"])"));
    EXPECT_EQ(params[5], json::array({"report", file}));
    EXPECT_TRUE(reportsIn(crashDir).empty());
    EXPECT_TRUE(fs::exists(crashDir / "sent" / file));
    EXPECT_FALSE(run->reporter->enabled()) << "no frames spent once done";

    run.reset();
    Varosh::reset();
    // The second start uses the same data folder and the same events.jsonl. The check counts on
    // that output starting afresh, so a line in it would mean the report was sent again.
    auto again = nextStart();
    EXPECT_TRUE(outLines().empty()) << "a report is sent once";
}

TEST_F(CrashReportTest, AFolderThatCannotBeMadeGivesOneErrorLineAndNoHandlers) {
    // A plain file in the parent's place makes creating the folder fail whatever rights the user
    // running the test has.
    fs::path blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    sd::LogCapture log;
    auto run = nextStart((blocked / "crash").string());
    EXPECT_EQ(run->reporter->status(), CrashFolderStatus::CannotCreate);
    EXPECT_EQ(log.count("crash reporting not started: crash folder cannot be created"), 1);
    EXPECT_FALSE(CrashHandlers::installed());
    run->engine.runFrames(5);
    // Five further frames add no second line, so the failure is not retried and logged frame after
    // frame.
    EXPECT_EQ(log.count("crash reporting not started"), 1);
}
