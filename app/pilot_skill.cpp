/*
 * Turns the names of a simulated player's skill and buying policy into values, chooses its next
 * upgrade and supplies its random numbers. The lookups return nothing for an unknown name. The
 * random methods all draw from next(), so the order of calls decides what a given seed yields.
 */
#include "app/pilot_skill.hpp"

#include <cmath>
#include <cstdio>

namespace autopilot {

std::optional<Skill> skillProfile(std::string_view name) {
    // Set against the shipped settings before any tuning; docs/simulator.md has their shares.
    if (name == "novice") return Skill{.reactionFrames = 1, .angleErrorDeg = 23, .hesitation = 0.4f, .hesitationFrames = 15};
    if (name == "average") return Skill{.reactionFrames = 1, .angleErrorDeg = 12, .hesitation = 0.15f, .hesitationFrames = 8};
    if (name == "expert") return Skill{};
    // custom:REACTION,ANGLE,HESITATION,FRAMES for trying other players.
    constexpr std::string_view kCustom = "custom:";
    if (name.substr(0, kCustom.size()) != kCustom) return std::nullopt;
    std::string rest(name.substr(kCustom.size()));
    Skill s;
    int used = 0;
    // %n stores how many characters were read and is not counted in the result, so 4 means all
    // four values were found. Comparing it with the length refuses trailing text: in
    // "1,12,0.15,8x" used is 11 of 12.
    if (std::sscanf(rest.c_str(), "%d,%f,%f,%d%n", &s.reactionFrames, &s.angleErrorDeg, &s.hesitation,
                    &s.hesitationFrames, &used) != 4 || used != int(rest.size()) || s.reactionFrames < 0 ||
        s.reactionFrames > 60 || s.angleErrorDeg < 0 || s.angleErrorDeg > 180 || s.hesitation < 0 || s.hesitation > 1 ||
        s.hesitationFrames < 0 || s.hesitationFrames > 600)
        return std::nullopt;
    return s;
}

std::optional<Policy> buyingPolicy(std::string_view name) {
    if (name == "cheapest") return Policy::Cheapest;
    if (name == "balanced") return Policy::Balanced;
    if (name == "save") return Policy::Save;
    if (name == "each-once") return Policy::EachOnce;
    return std::nullopt;
}

std::string_view policyName(Policy policy) {
    switch (policy) {
    case Policy::Cheapest: return "cheapest";
    case Policy::Balanced: return "balanced";
    case Policy::Save: return "save";
    case Policy::EachOnce: break;
    }
    return "each-once";
}

// With levels 2, 1, 1, costs 50, 80, 60 and 70 gold, Cheapest picks 0, Balanced picks 2, and Save
// settles on 1 but returns -1 because 80 is too much.
int nextPurchase(Policy policy, const int32_t (&levels)[3], const int32_t (&costs)[3], int32_t gold) {
    int pick = -1;
    for (int i = 0; i < 3; ++i) {
        if (costs[i] <= 0) continue; // maxed
        bool affordable = costs[i] <= gold;
        switch (policy) {
        case Policy::Save:
            if (pick < 0 || levels[i] < levels[pick]) pick = i;
            break;
        case Policy::Balanced:
            if (affordable && (pick < 0 || levels[i] < levels[pick])) pick = i;
            break;
        case Policy::Cheapest:
        case Policy::EachOnce:
            if (affordable && (pick < 0 || costs[i] < costs[pick])) pick = i;
            break;
        }
    }
    if (pick >= 0 && costs[pick] > gold) return -1; // saving for it
    return pick;
}

uint64_t PilotRandom::next() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, and dividing by 2^53 keeps the result below 1.
double PilotRandom::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

double PilotRandom::normal() {
    // One minus uniform() lies in (0, 1], which keeps log() away from zero.
    double u = 1.0 - uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// Zero or less returns without a draw, leaving the sequence where it was.
int PilotRandom::upTo(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n + 1)); }

} // namespace autopilot
