#pragma once
// Routines: C++20 coroutines that wait across frames. A routine runs at once until its first
// co_await, then the frame loop resumes it once its wait is over. Waits are measured with the
// frame clock (scaled or unscaled), never the wall clock. A routine belongs to the component
// that started it and dies with it; take parameters by value.
#include "engine/core/coroutine.hpp"
#include <cstdint>
#include <functional>
#include <utility>

namespace sd {

class Routine {
public:
    enum class Wait { None, Frame, Scaled, Unscaled, Until };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;       // clock value at which the wait ends
        uint64_t afterFrame = 0;
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); m_handle = std::exchange(o.m_handle, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !m_handle || m_handle.done(); }
    // Resumes when its wait is over; returns true when the routine has finished.
    bool tick(double scaledTime, double unscaledTime, uint64_t frame);
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
private:
    Handle m_handle;
};

struct WaitSeconds {
    float seconds;
    bool unscaled = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return {seconds, false}; }
inline WaitSeconds waitUnscaled(float seconds) { return {seconds, true}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

} // namespace sd
