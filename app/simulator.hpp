#pragma once
// The economy simulator: `splashdown simulate ...` plays N seeded autopilot players of M plays
// each, one child process per player (the game's singletons are per process), and writes a CSV
// row per play, a summary and a report with plots. `--shard I/N` runs one of N disjoint slices of
// the players and `simulate merge` joins slices into exactly the whole run's files.
// docs/simulator.md is the user's guide.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

// One play as the CSV holds it.
struct PlayRow {
    int variant = 0; // index of the settings file (A/B)
    int player = 0;  // from 1
    int play = 0;    // from 1
    uint64_t seed = 0;
    std::string ending; // time, crash, airplane, none (the play never ended)
    int height = 0, backflips = 0, dives = 0, graded = 0, perfects = 0;
    int gold = 0, wallet = 0;
    int levels[3] = {}; // speed, time, earnings, in force during the play
    bool maxed = false; // every cost list spent
    int skin = 0, skinsUnlocked = 1;
    int challenge = 0, challengesClaimed = 0;
    uint64_t frames = 0;
};

extern const char* const kCsvHeader;
std::string csvLine(const PlayRow& row);
// False on a line that is not one of ours.
bool parseCsvLine(const std::string& line, PlayRow& out);

struct Run {
    int players = 10, plays = 100;
    uint64_t seed = 1;
    std::vector<std::string> settings; // empty: the shipped asset
    std::string profile = "average", policy = "balanced";
    std::string startStore;
    int shardIndex = 1, shardCount = 1;
    // The run's description as run.txt holds it (the shard apart).
    std::string describe() const;
};

// The seed of a player's play-through, the same in every shard.
uint64_t playerSeed(uint64_t runSeed, int player);

// Every row of a run, in the order the CSV keeps: variant, player, play.
void sortRows(std::vector<PlayRow>& rows);
// summary.csv: the figures the tuning targets read, per variant.
std::string summaryCsv(const Run& run, const std::vector<PlayRow>& rows);
// report.html with its plots drawn by gnuplot; false (and a line on `err`) when gnuplot fails.
bool writeReport(const std::string& dir, const Run& run, const std::vector<PlayRow>& rows, std::ostream& err);

// `simulate ...` and `simulate merge ...`; the arguments after `simulate`. Returns the exit code.
int runSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace sim
