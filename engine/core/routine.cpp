/*
 * Decides when a suspended coroutine goes on. Awaiting a wait object stores the kind of wait and
 * its end in the promise; tick compares that with the clocks and frame number passed in, and
 * resumes the coroutine at most once per call.
 */
#include "engine/core/routine.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

#include <exception>

namespace sd {

namespace {
// Frame times are sums of 1/60; a wait of 0.4 s must end on frame 24, not 25.
constexpr double kTimeSlack = 1e-6;
}

// The exception is logged and goes no further. The coroutine then reaches its final suspend point,
// so done() reports true as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine stopped by an unknown exception");
    }
}

bool Routine::tick(double scaledTime, double unscaledTime, uint64_t frame) {
    if (done()) return true;
    auto& p = m_handle.promise();
    bool ready = false;
    switch (p.wait) {
    case Wait::None: ready = true; break;
    // The comparison is strict: a wait begun in frame 10 is not over on another tick in frame 10,
    // but is in frame 11.
    case Wait::Frame: ready = frame > p.afterFrame; break;
    case Wait::Scaled: ready = scaledTime + kTimeSlack >= p.until; break;
    case Wait::Unscaled: ready = unscaledTime + kTimeSlack >= p.until; break;
    case Wait::Until: ready = !p.condition || p.condition(); break;
    }
    if (!ready) return false;
    // The old wait is cleared before resuming, because the coroutine may store its next wait in
    // this same promise before resume returns.
    p.wait = Wait::None;
    p.condition = nullptr;
    // The routine may start another one and so move this wrapper: keep the handle locally.
    Handle h = m_handle;
    h.resume();
    return h.done();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = unscaled ? Routine::Wait::Unscaled : Routine::Wait::Scaled;
    // The end is an absolute clock value: waiting 0.5 s at time 2.0 stores 2.5.
    p.until = (unscaled ? Time::unscaledTime() : Time::time()) + seconds;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::Wait::Frame;
    p.afterFrame = Time::frameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::Wait::Until;
    p.condition = condition;
}

} // namespace sd
