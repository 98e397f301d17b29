#pragma once
// Autopilot: a player made of code. It looks only at what the screen shows (the craft's position,
// angle and velocity, the water line, the airplanes in view, the buttons on the canvas) and
// answers with the pointer alone: under water it turns the nose up to the angle that leaps
// highest without crossing an airplane it has seen, in the air it spins as many backflips as the
// flight allows and stops on the mirror of the exit angle, so the entry is perfect; between plays
// it presses what a player would press. It plays the scheme the level was built with: with air
// steering it only turns in the air, with auto-spin it lets the craft spin and taps to stop it.
// As an engine system it decides at the end of each frame what the pointer does in the next.
// `--autoplay` installs it; tests and benchmarks use it as a steady, repeatable load.
#include "app/pilot_skill.hpp"
#include "engine/core/engine.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace sd { class Rigidbody2D; }

namespace autopilot {

// The game's rules as a player learns them (the defaults of the shipped level).
struct Rules {
    float perfectInit = 15, perfectEnd = 2;
    float okInit = 30, okEnd = 5;
    float bad = 30;
    float heightScale = 200;
    float deathMin = 90, deathMax = 220;
    float firstExitAngle = 80; // the first leap of a play counts as leaving at 80 degrees
    float margin = 0.3f;       // degrees kept clear of every tolerance edge
};

enum class Verdict { Perfect, Acceptable, Bad, Crash };

// The control scheme, as the player learns it from the game in hand.
enum class Scheme { Free, Air, AutoSpin };

// |mirror of the angle - exit angle|, as the game measures it (no wrap at 360).
float entryDifference(float angle, float exitAngle);
Verdict verdictFor(float angle, float exitAngle, float maxHeight, const Rules& rules);

// Frames of flight left before the craft is at or below the water line, stepping the fall the
// way the physics does (velocity first, then position); `limit` when it does not come down.
int framesToWater(float y, float vy, float waterLine, float gravity, float dt, int limit);

struct FlightPlan {
    int holdFrames = 0; // frames of turning still to do, starting with the next one
    Verdict verdict = Verdict::Crash;
    int backflips = 0;  // the flight's count once the turning is done
    float difference = 0;
};
// The best way to finish a flight: how many more frames to turn (at `step` degrees a frame,
// at most `framesLeft`) so that the entry gets the best verdict with the most backflips.
// `turned` is the turning since the exit.
FlightPlan planFlight(float angle, float exitAngle, float turned, int framesLeft, float step, float maxHeight,
                      const Rules& rules);

// The heading that leaves the water fastest upward, given the speed along the heading and the
// drift toward the craft's own up side.
float bestLaunchAngle(float alongHeading, float drift);

// Under water the velocity is set along the heading every frame, so the way up is predictable:
// where the craft leaves the water if it turns toward `target` from the next frame on (or holds
// its heading when `turn` is false). `vy` is the vertical velocity it has now.
struct Surfacing {
    int frames = 0;       // frames until it is above the water line (`limit`: not yet)
    float exitAngle = 0;  // its angle then
};
Surfacing surfacing(float y, float vy, float angle, float target, float alongHeading, float drift, float step,
                    float waterLine, bool turn, int limit);

// One play as the game counted it, for reports (read from the play when it ends; the pilot
// itself never uses it).
struct PlayRecord {
    float height = 0;
    int backflips = 0;
    int entries = 0;  // water entries, the last dive's included
    int graded = 0;   // entries that were judged (a last dive is not)
    int perfects = 0;
    bool crashed = false;
    int frames = 0;
};

class Autopilot : public sd::EngineSystem {
public:
    static constexpr float kDefaultStep = 7;

    // A level has a few airplanes: looking for them in flight allocates nothing.
    Autopilot() { m_airplanes.reserve(16); }

    void endFrame(sd::Engine& engine) override;
    void sceneLoaded(sd::Engine& engine, sd::Scene& scene) override;

    const std::vector<PlayRecord>& plays() const { return m_plays; }
    // True while the current play has not ended.
    bool playing() const { return m_inPlay && !m_recorded; }
    const Rules& rules() const { return m_rules; }
    // Makes the pilot a simulated player: its faults, its buying habit and the seed of its faults.
    void setPlayer(const Skill& skill, Policy policy, uint64_t seed);

private:
    struct Seen {
        sd::Vec2 position, velocity;
        float angle = 0;
    };
    // An airplane as last seen on the screen, and how fast it drifts.
    struct Sighting {
        sd::Ref<sd::SceneObject> plane;
        bool seen = false, hasSpeed = false;
        sd::Vec2 at;
        double time = 0;
        float speed = 0; // world units per second along x
    };

    bool see(sd::Engine& engine, Seen& out);
    void fly(sd::Engine& engine, const Seen& now);
    bool airFrame(const Seen& now);
    bool spinFrame(const Seen& now);
    bool waterFrame(const Seen& now);
    void watchAirplanes(const Seen& now);
    float launchAngle(const Seen& now, float along, float drift);
    bool leapHits(const Seen& now, float target, float along, float drift, float apexFloor) const;
    void learn(const Seen& now);
    void hold(sd::Engine& engine, bool on);
    bool dismissPopups(sd::Engine& engine);
    bool shop(sd::Engine& engine);
    bool tapShown(sd::Engine& engine, sd::SceneObject* target);
    void continueTap(sd::Engine& engine);
    void recordPlay(sd::Engine& engine);
    void beginFlight();
    bool withFaults(const FlightPlan& plan);
    bool shopByPolicy(sd::Engine& engine);

    Rules m_rules;
    std::vector<PlayRecord> m_plays;
    Scheme m_scheme = Scheme::Free;

    // Scene state.
    sd::Ref<sd::SceneObject> m_craft, m_water, m_endScreen, m_collect, m_start;
    sd::Ref<sd::Rigidbody2D> m_body;
    sd::Ref<sd::SceneObject> m_canvas, m_overlay;
    uint64_t m_sceneFrames = 0;
    bool m_inPlay = false, m_recorded = false;
    size_t m_shopped = 0; // upgrade cards pressed before this play's first touch
    int32_t m_perfectsAtStart = 0;
    uint64_t m_endSeenAt = 0;

    // Pointer.
    bool m_held = false;
    sd::Vec2 m_pointer{540, 1100};
    int m_tapStage = 0; // 1: pressed this frame, released at the next end of frame
    uint64_t m_lastTap = 0;

    // What the pilot remembers of the flight.
    bool m_haveLast = false;
    Seen m_last;
    bool m_heldLast = false;
    bool m_inAir = false;
    bool m_leftWaterBefore = false;
    bool m_tapped = false; // auto-spin: this flight's stopping tap is down
    float m_exitAngle = 0, m_turned = 0, m_maxHeight = 0;
    float m_step = kDefaultStep;
    float m_gravity = 9.81f;
    float m_waterLine = 5.9f;
    double m_clock = 0; // seconds the pilot has watched this scene
    std::vector<Sighting> m_airplanes;
    bool m_lookedForAirplanes = false;
    float m_launchTarget = 0;
    int m_launchAge = 1000;

    // The simulated player.
    Skill m_skill;
    Policy m_policy = Policy::EachOnce;
    PilotRandom m_random;
    float m_flightError = 0;   // this flight's misreading of the angle
    int m_hesitateLeft = 0;
    int m_drawnLag = 0, m_lag = -1;
    bool m_letGo = false;
    bool m_shopDone = false;
    int m_shopPresses = 0;
    bool m_freeTried[3] = {};
};

// Adds the pilot to the engine's systems (once) and returns it.
Autopilot& installAutopilot(sd::Engine& engine);

} // namespace autopilot

using autopilot::installAutopilot;
