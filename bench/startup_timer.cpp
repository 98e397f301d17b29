// Start-up timer: launches programs several times and reports, as medians, the time from the
// launch to each one's first presented frame and its peak memory. A program announces the frame
// on stderr ("first-frame-at-ns N", CLOCK_MONOTONIC) when SPLASHDOWN_STARTUP_PROBE is set; lines
// "startup-mark STAGE N" are reported the same way, relative to the launch.
// Usage: bench_startup_timer RUNS PROBE -- PROGRAM [ARGS...] [--then PROBE -- PROGRAM [ARGS...]]...
//   PROBE is the probe's value: "exit" ends the program at its first frame, "1" lets it run on.
//   An argument "{fresh}" becomes a new empty folder for each run (removed afterwards).
//   Several programs are launched in turn, one run of each per round, so a change in the
//   machine's load between rounds weighs on all of them alike; one line per program, in order.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Run {
    double firstFrameMs = -1;
    long peakKb = 0;
    std::vector<std::pair<std::string, double>> marks;
};

bool launch(std::vector<char*> argv, const std::string& probe, Run& out) {
    std::string fresh;
    for (char*& a : argv)
        if (a && std::string(a) == "{fresh}") {
            if (fresh.empty()) {
                char dir[] = "/tmp/startup-timer-XXXXXX";
                if (!mkdtemp(dir)) return false;
                fresh = dir;
            }
            a = fresh.data();
        }
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            if (!dir.empty()) std::filesystem::remove_all(dir);
        }
    } cleanup{fresh};
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SPLASHDOWN_STARTUP_PROBE=", 25) != 0) envText.emplace_back(*e);
    envText.push_back("SPLASHDOWN_STARTUP_PROBE=" + probe);
    std::vector<char*> env;
    for (auto& s : envText) env.push_back(s.data());
    env.push_back(nullptr);

    long long t0 = nowNs();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        return false;
    }
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    out.peakKb = usage.ru_maxrss;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, stage;
        long long ns = 0;
        words >> tag;
        if (tag == "first-frame-at-ns" && (words >> ns)) out.firstFrameMs = double(ns - t0) / 1e6;
        else if (tag == "startup-mark" && (words >> stage >> ns)) out.marks.emplace_back(stage, double(ns - t0) / 1e6);
    }
    return true;
}

} // namespace

namespace {
struct Program {
    std::string probe;
    std::vector<char*> args;
    std::vector<double> first, peak;
    std::map<std::string, std::vector<double>> marks;
    std::vector<std::string> order;
};

// argv from `first`: PROBE -- PROGRAM [ARGS...] [--then ...]; false on a malformed list.
bool parsePrograms(int first, int argc, char** argv, std::vector<Program>& out) {
    for (int i = first; i < argc;) {
        if (i + 2 >= argc || std::string(argv[i + 1]) != "--") return false;
        Program p;
        p.probe = argv[i];
        for (i += 2; i < argc && std::string(argv[i]) != "--then"; ++i) p.args.push_back(argv[i]);
        if (i < argc) ++i; // past --then
        if (p.args.empty()) return false;
        p.args.push_back(nullptr);
        out.push_back(std::move(p));
    }
    return !out.empty();
}
} // namespace

int main(int argc, char** argv) {
    std::vector<Program> programs;
    if (argc < 5 || !parsePrograms(2, argc, argv, programs)) {
        std::fprintf(stderr, "usage: %s RUNS PROBE -- PROGRAM [ARGS...] [--then PROBE -- PROGRAM [ARGS...]]...\n",
                     argv[0]);
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    for (int i = 0; i < runs; ++i)
        for (Program& p : programs) {
            Run r;
            if (!launch(p.args, p.probe, r)) return 1;
            if (r.firstFrameMs >= 0) p.first.push_back(r.firstFrameMs);
            p.peak.push_back(double(r.peakKb));
            for (auto& [stage, ms] : r.marks) {
                if (!p.marks.count(stage)) p.order.push_back(stage);
                p.marks[stage].push_back(ms);
            }
        }
    for (Program& p : programs) {
        if (p.first.empty()) {
            std::fprintf(stderr, "%s never announced a presented frame\n", p.args[0]);
            return 1;
        }
    }
    for (Program& p : programs) {
        std::printf("first-frame-ms %.2f peak-kb %.0f", median(p.first), median(p.peak));
        for (const std::string& stage : p.order) std::printf(" %s=%.2f", stage.c_str(), median(p.marks[stage]));
        std::printf("\n");
    }
    return 0;
}
