#pragma once
// Haptics: the five kinds of feedback the game asks for. ControllerHaptics rumbles the first
// connected game controller (SDL opens its controller support at the first pulse, never before)
// and does nothing without one; RecordingHaptics keeps what was asked, for tests and headless runs.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

struct _SDL_GameController;

namespace sd {

enum class HapticKind { Selection, Success, Failure, LightImpact, HeavyImpact };
inline constexpr size_t kHapticKinds = 5;
std::string_view hapticName(HapticKind kind);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void play(HapticKind kind) = 0;
};

class ControllerHaptics final : public Haptics {
public:
    ControllerHaptics() = default;
    ~ControllerHaptics() override;
    ControllerHaptics(const ControllerHaptics&) = delete;
    ControllerHaptics& operator=(const ControllerHaptics&) = delete;
    void play(HapticKind kind) override;

private:
    bool findController();
    bool m_initTried = false;
    bool m_initOk = false;
    _SDL_GameController* m_controller = nullptr;
};

class RecordingHaptics final : public Haptics {
public:
    // Long headless runs keep exact counts but only this much history.
    static constexpr size_t kHistory = 10000;
    // The whole history's room up front (40 KB): recording in play allocates nothing.
    RecordingHaptics() { m_played.reserve(kHistory); }
    void play(HapticKind kind) override;
    const std::vector<HapticKind>& played() const { return m_played; }
    int count(HapticKind kind) const { return m_counts[size_t(kind)]; }
    int total() const;
    void clear();

private:
    std::vector<HapticKind> m_played;
    std::array<int, kHapticKinds> m_counts{};
};

} // namespace sd
