/*
 * Turns a kind of feedback into a rumble on a game controller, or into a record of the request.
 * ControllerHaptics starts SDL's controller support once, finds a device and plays the kind's row
 * of the pulse table. RecordingHaptics counts each request and keeps a bounded history.
 */
#include "engine/platform/haptics.hpp"

#include "engine/core/log.hpp"

#include <SDL.h>

namespace sd {

namespace {
// Motor strengths run from 0 to 0xFFFF, so 0xC000 is about 75 percent. The table's rows are
// indexed by HapticKind and must follow its order.
struct Pulse {
    Uint16 low;  // the heavy motor
    Uint16 high; // the light motor
    Uint32 ms;
};
// Short and light for UI ticks, longer and heavier as the event grows.
constexpr Pulse kPulses[kHapticKinds] = {
    {0x1800, 0x3000, 20},  // selection
    {0x5000, 0x8000, 90},  // success
    {0xC000, 0xE000, 160}, // failure
    {0x3000, 0x5000, 30},  // light impact
    {0xE000, 0xB000, 70},  // heavy impact
};
} // namespace

std::string_view hapticName(HapticKind kind) {
    switch (kind) {
    case HapticKind::Selection: return "selection";
    case HapticKind::Success: return "success";
    case HapticKind::Failure: return "failure";
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::HeavyImpact: return "heavy impact";
    }
    return "unknown";
}

ControllerHaptics::~ControllerHaptics() {
    // The controller must be closed before its subsystem shuts down.
    if (m_controller) SDL_GameControllerClose(m_controller);
    if (m_initOk) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Keeps the open controller while it is attached; an unplugged one is closed and the scan runs
// again, so another can take over.
bool ControllerHaptics::findController() {
    if (m_controller && SDL_GameControllerGetAttached(m_controller)) return true;
    if (m_controller) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && (m_controller = SDL_GameControllerOpen(i))) return true;
    return false;
}

void ControllerHaptics::play(HapticKind kind) {
    if (!m_initTried) {
        // Set before the attempt, so a failed start is logged once and not retried.
        m_initTried = true;
        m_initOk = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!m_initOk) Log::info(std::string("haptics: no game controller support (") + SDL_GetError() + ")");
    }
    if (!m_initOk || !findController()) return;
    const Pulse& p = kPulses[size_t(kind)];
    SDL_GameControllerRumble(m_controller, p.low, p.high, p.ms); // a controller without motors ignores it
}

void RecordingHaptics::play(HapticKind kind) {
    ++m_counts[size_t(kind)];
    // Past kHistory only the count grows: 10001 requests from empty leave 10000 in played() and a
    // total() of 10001.
    if (m_played.size() < kHistory) m_played.push_back(kind);
}

int RecordingHaptics::total() const {
    int sum = 0;
    for (int c : m_counts) sum += c;
    return sum;
}

void RecordingHaptics::clear() {
    m_played.clear();
    m_counts.fill(0);
}

} // namespace sd
