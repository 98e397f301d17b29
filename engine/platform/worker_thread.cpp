/*
 * Starts named threads whose handle joins before it lets go of them.
 */
#include "engine/platform/worker_thread.hpp"

#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

namespace sd {

namespace {
void nameThisThread([[maybe_unused]] const std::string& name) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str()); // the kernel keeps 15 characters
#endif
}
} // namespace

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // Must come first: assigning over a std::thread that is still joinable terminates the
        // program.
        join();
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

void WorkerThread::join() {
    if (m_thread.joinable()) m_thread.join();
}

WorkerThread startWorker(const char* name, std::function<void()> work) {
    WorkerThread worker;
    // The label is copied into the closure, so the caller's name pointer need not outlive this
    // call.
    worker.m_thread = std::thread([label = std::string(name), work = std::move(work)] {
        nameThisThread(label);
        work();
    });
    return worker;
}

} // namespace sd
