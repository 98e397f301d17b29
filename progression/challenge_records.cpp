#include "progression/challenge_records.hpp"

Challenge challengeRecord(ChallengeType type, int32_t order, std::vector<int32_t> targets,
                          std::vector<int32_t> rewards) {
    Challenge c;
    c.type = type;
    c.order = order;
    c.taskAmount = std::move(targets);
    c.taskReward = std::move(rewards);
    return c;
}

// Targets follow what a play gives: a first jump reaches about 30, a good play climbs 100 to 200
// in all and travels some 100 units; the speed multiple needs several boosted entries in a row.
std::vector<Challenge> shippedChallengeRecords() {
    using T = ChallengeType;
    constexpr auto record = challengeRecord;
    return {
        record(T::REACH, 0, {30, 50, 75, 100, 150, 200, 300}, {50, 80, 120, 160, 220, 300, 400}),
        record(T::BACKFLIPS, 1, {1, 2, 3, 4, 5}, {40, 70, 110, 160, 220}),
        record(T::HIT_DRONES, 2, {3, 10, 25, 50}, {60, 120, 200, 300}),
        record(T::TOTAL_BACKFLIPS, 3, {10, 25, 50, 100, 200}, {60, 100, 150, 220, 320}),
        record(T::SPEED, 4, {2, 3, 4}, {80, 150, 250}),
        record(T::PERFECT_DIVE, 5, {3, 10, 25, 50}, {60, 120, 200, 300}),
        record(T::TOTAL_ALTITUDE, 6, {300, 600, 1200, 2500, 5000}, {60, 100, 160, 240, 350}),
        record(T::LATERAL_MOVEMENT, 7, {150, 300, 600, 1200}, {50, 90, 150, 250}),
        record(T::LATERAL_MOVEMENT_UNDERWATER, 8, {100, 200, 400, 800}, {50, 90, 150, 250}),
    };
}
