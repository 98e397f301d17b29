#pragma once
// AppPauseRule: when the app counts as paused, as on a phone. Each platform reports what it sees
// (the window minimised, hidden, out of focus, the app sent to the background) and the rule
// pauses the engine while any of them holds and resumes it when none does. Paused, the window
// loop runs no frames: nothing is drawn, the audio pauses and the store flushes through the
// engine's pause hooks. The desktop window and the browser tab both drive this one rule from
// their window events.
#include <cstdint>

namespace sd {

class Engine;

class AppPauseRule {
public:
    enum class Reason : uint8_t { Minimised = 1, Hidden = 2, Unfocused = 4, Background = 8 };

    void set(Reason reason, bool holds, Engine& engine);
    bool holds(Reason reason) const { return (m_reasons & uint8_t(reason)) != 0; }
    bool paused() const { return m_reasons != 0; }

private:
    uint8_t m_reasons = 0;
};

} // namespace sd
