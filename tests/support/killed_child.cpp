/*
 * Forks a child that reports one byte, 'y' or 'n', over a pipe; the parent blocks on that byte,
 * waits out the grace, sends SIGKILL and reaps the child.
 */
#include "killed_child.hpp"

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

KilledChild runKilled(const std::function<void(const std::function<void(bool ok)>& report)>& work,
                      std::chrono::milliseconds grace) {
    KilledChild result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return result;
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return result;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        work([&](bool ok) {
            char said = ok ? 'y' : 'n';
            if (write(pipeEnds[1], &said, 1) != 1) _exit(1);
        });
        _exit(1); // the parent's read sees the pipe close unreported
    }
    // If the parent kept its write end open, its read would never return for a child that ended
    // unreported.
    close(pipeEnds[1]);
    char said = 0;
    result.reported = read(pipeEnds[0], &said, 1) == 1;
    result.ok = said == 'y';
    close(pipeEnds[0]);
    if (result.reported && grace.count() > 0) std::this_thread::sleep_for(grace);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

void waitForKill() {
    for (;;) pause();
}
