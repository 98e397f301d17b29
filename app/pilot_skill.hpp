#pragma once
// How well, and how thriftily, the autopilot plays: the knobs a simulated player is made of.
// A skill of all zeros is the plain autopilot (the expert); the knobs add the faults a person has,
// drawn per flight from the pilot's own seeded source so a seed replays the same person.
// The profiles' shares of perfect entries are documented in docs/simulator.md.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace autopilot {

struct Skill {
    // Reaction delay: frames between wanting to let go and the pointer coming up, drawn evenly
    // from 0 to twice this per flight; the pilot lets go this many frames early to make up for it.
    int reactionFrames = 0;
    // Angle error: how far, in degrees, the pilot misjudges its entry on average, early or late at
    // random; drawn once per flight, evenly between half and one and a half times this.
    float angleErrorDeg = 0;
    // Hesitation: the chance that a flight starts with `hesitationFrames` frames without turning.
    float hesitation = 0;
    int hesitationFrames = 0;

    bool plain() const { return reactionFrames == 0 && angleErrorDeg == 0 && hesitation == 0; }
};

// What the pilot buys before a play. EachOnce is one press on every card (the plain pilot).
enum class Policy { EachOnce, Cheapest, Balanced, Save };

// novice, average, expert, or custom:REACTION,ANGLE,HESITATION,FRAMES
std::optional<Skill> skillProfile(std::string_view name);
std::optional<Policy> buyingPolicy(std::string_view name);   // cheapest, balanced, save, each-once
std::string_view policyName(Policy policy);

// The upgrade a policy presses next, given each upgrade's next cost (0: maxed) and the wallet;
// -1 when it buys nothing more now. Save keeps its gold for the lowest-levelled upgrade (the
// first of equals) and buys nothing else; Balanced buys the lowest-levelled it can afford;
// Cheapest the cheapest it can afford.
int nextPurchase(Policy policy, const int32_t (&levels)[3], const int32_t (&costs)[3], int32_t gold);

// A small seeded source of the pilot's own (splitmix64), apart from the game's random stream.
class PilotRandom {
public:
    explicit PilotRandom(uint64_t seed = 0) : m_state(seed) {}
    uint64_t next();
    double uniform(); // [0, 1)
    double normal();  // mean 0, deviation 1
    int upTo(int n);  // 0..n inclusive

private:
    uint64_t m_state;
};

} // namespace autopilot
