#pragma once
// WorkerThread: a thread for slow work off the frame (making the clips, opening the fonts, the
// settings request, the analytics writer and uploader, the crash folder check). Every such
// thread starts here, so a platform can supply its own kind; the desktop and the browser both
// run a std::thread (the page's worker pool backs it there). The handle joins as std::thread's
// does, and at the latest when it is destroyed or replaced, so no worker outlives its owner.
#include <functional>
#include <thread>

namespace sd {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    ~WorkerThread() { join(); }

    bool joinable() const { return m_thread.joinable(); }
    void join();

private:
    friend WorkerThread startWorker(const char* name, std::function<void()> work);
    std::thread m_thread;
};

// Runs `work` on a thread of its own; `name` labels it where the platform shows thread names.
WorkerThread startWorker(const char* name, std::function<void()> work);

} // namespace sd
