#pragma once
// PointerScript: drives the game from a small, versioned text (docs/pointer-script.md): holds and
// releases of the primary pointer at canvas positions, taps on UI objects by name, app pause and
// resume, and moves of the wall clock, each on an engine frame number. As a system of the engine
// it feeds a frame's steps into engine.input() before that frame latches its input, so `at F`
// takes effect in frame F. Steps run in frame order, lines of one frame in file order.
#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PointerScript : public sd::EngineSystem {
public:
    static constexpr int kVersion = 1;

    // Parsing; on a fault, nullopt and `error` says "line N: what is wrong".
    static std::optional<PointerScript> parse(std::string_view text, std::string& error);
    static std::optional<PointerScript> load(const std::string& path, std::string& error);

    // The same verbs from code (the autopilot, tests).
    PointerScript& holdAt(uint64_t frame, sd::Vec2 position);
    PointerScript& releaseAt(uint64_t frame);
    PointerScript& holdBetween(uint64_t from, uint64_t to, sd::Vec2 position);
    PointerScript& tapAt(uint64_t frame, std::string objectName);
    PointerScript& pauseAt(uint64_t frame);
    PointerScript& resumeAt(uint64_t frame);
    PointerScript& moveClockAt(uint64_t frame, double seconds);

    // Adds the script to the engine's systems and feeds the steps due in the next frame.
    static PointerScript& attach(sd::Engine& engine, PointerScript script);

    uint64_t lastFrame() const;      // the last frame any step acts on (0 for an empty script)
    bool finished() const { return m_next >= m_steps.size(); }
    size_t stepCount() const { return m_steps.size(); }

    void beginFrame(sd::Engine& engine) override;
    void endFrame(sd::Engine& engine) override;

private:
    enum class Kind { Down, Up, Tap, TapUp, Pause, Resume, Clock };
    struct Step {
        uint64_t frame;
        Kind kind;
        sd::Vec2 position{};
        std::string name;
        int64_t clockMillis = 0;
        int line = 0;
    };

    void add(Step step);
    void feedThrough(sd::Engine& engine, uint64_t frame);
    void run(sd::Engine& engine, const Step& step);
    void tap(sd::Engine& engine, const Step& step);

    std::vector<Step> m_steps; // kept sorted by frame; equal frames in the order added
    size_t m_next = 0;
    bool m_held = false;
    bool m_tapDown = false;
    bool m_warnedLate = false;
    int m_parsingLine = 0; // the line that steps being added come from
    sd::Vec2 m_position{};
};
