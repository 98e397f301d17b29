// CPU timer: launches a program, lets it run for a number of seconds, asks it to quit (SIGTERM,
// which SDL turns into a quit event) and reports the share of one core it used: user plus system
// time from its rusage over the wall time it ran. Also its peak memory.
// Usage: bench_cpu_timer SECONDS -- PROGRAM [ARGS...]   (SECONDS 0: until the program ends)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {
double nowS() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[2]) != "--") {
        std::fprintf(stderr, "usage: %s SECONDS -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    double runFor = std::atof(argv[1]);
    std::vector<char*> args(argv + 3, argv + argc);
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    double t0 = nowS();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(rc));
        return 1;
    }
    int status = 0;
    rusage usage{};
    // Sleep in slices so a program that ends early is noticed.
    while (runFor > 0 && nowS() - t0 < runFor) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            std::fprintf(stderr, "%s ended after %.1f s, before the measure was over\n", args[0], nowS() - t0);
            return 1;
        }
        usleep(100000);
    }
    if (runFor > 0) kill(pid, SIGTERM);
    wait4(pid, &status, 0, &usage);
    double wall = nowS() - t0;
    double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::printf("cpu-percent %.2f wall-s %.2f user-s %.2f system-s %.2f peak-kb %ld\n", 100.0 * cpu / wall, wall,
                seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss);
    return 0;
}
