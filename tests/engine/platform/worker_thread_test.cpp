// Worker threads: the work runs off the caller's thread, and a handle that is dropped or given a
// new worker waits for the one it held, so no worker outlives what it works on.
#include "engine/platform/worker_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace sd;

namespace {

// Work that takes a while, so a handle that did not wait would be seen to finish first.
std::function<void()> slowWork(std::atomic<int>& done) {
    return [&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done.fetch_add(1);
    };
}

TEST(WorkerThread, RunsOffTheCallersThreadUntilJoined) {
    std::thread::id caller = std::this_thread::get_id(), ran;
    WorkerThread worker = startWorker("test", [&ran] { ran = std::this_thread::get_id(); });
    EXPECT_TRUE(worker.joinable());
    worker.join();
    EXPECT_FALSE(worker.joinable());
    EXPECT_NE(ran, caller);
    worker.join(); // a second join is harmless
}

TEST(WorkerThread, ADroppedOrReplacedHandleWaitsForItsWorker) {
    std::atomic<int> done{0};
    { WorkerThread dropped = startWorker("test", slowWork(done)); }
    EXPECT_EQ(done.load(), 1);

    WorkerThread held = startWorker("test", slowWork(done));
    held = startWorker("test", slowWork(done));
    EXPECT_GE(done.load(), 2); // the first finished before it was let go
    held.join();
    EXPECT_EQ(done.load(), 3);
}

} // namespace
