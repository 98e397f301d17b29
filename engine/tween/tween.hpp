#pragma once
// Tween: a small value handle to one running tween, for configuring it fluently right after it
// is made (tween::scale(obj, {4, 4, 4}, 0.2f).loops(2, LoopType::Yoyo)) and for stopping it.
// Start values are read and relative ends resolved when the delay ends, so options set in the
// same statement (or the same frame) all apply. Once the tween is over, every call is a no-op.
// A handle must not outlive the engine whose manager made it.
#include "engine/tween/ease.hpp"

#include <cstdint>
#include <functional>

namespace sd {

class TweenManager;

enum class LoopType {
    Restart, // each loop starts again from the start value
    Yoyo,    // loops alternate out and back: two loops end where the tween began
};

enum class RotateMode {
    Shortest,  // turns the short way to the end angle, never more than 180 degrees
    Beyond360, // turns by the full difference: +370 relative, or 0 to 720 absolute, is two turns
};

class Tween {
public:
    Tween() = default; // an inert handle: no tween behind it

    Tween ease(Ease curve) const;
    Tween delay(float seconds) const;
    // count < 0 loops forever; 0 and 1 both mean a single run.
    Tween loops(int count, LoopType type = LoopType::Restart) const;
    // The end value is an offset from the start value.
    Tween relative(bool on = true) const;
    // Runs on unscaled time: it moves while the time scale is 0.
    Tween unscaled(bool on = true) const;
    // When the delay ends, before the first value is written.
    Tween onStart(std::function<void()> callback) const;
    // After the last loop, or when killed with completion; never when killed without.
    Tween onComplete(std::function<void()> callback) const;

    // complete: jump to the end value and fire completion; otherwise stop where it is.
    void kill(bool complete = false) const;
    void complete() const { kill(true); }
    bool active() const;

private:
    friend class TweenManager;
    Tween(TweenManager* manager, uint32_t index, uint32_t generation)
        : m_manager(manager), m_index(index), m_generation(generation) {}

    TweenManager* m_manager = nullptr;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

} // namespace sd
