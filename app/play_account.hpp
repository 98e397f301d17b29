#pragma once
// PlayAccount: the headless account of a run. While the autopilot walks the whole loop (title,
// start, play, end screen, collect, title), it writes down each play's outcome as the game
// counted it and the wallet once the gold was collected, and ends the run after the asked number
// of plays, for the plain report that headless runs print. It never touches the input.
#include "engine/core/engine.hpp"

#include <iosfwd>
#include <string>
#include <vector>

class PlayAccount : public sd::EngineSystem {
public:
    struct Play {
        std::string ending; // "time" or "crash"
        int height = 0;     // highest altitude of the play, truncated
        int backflips = 0;
        int dives = 0;
        int goldCollected = 0;
        int walletAfter = -1; // the balance once the gold was collected (-1: not yet)
        uint64_t frames = 0;
    };

    explicit PlayAccount(int plays) : m_plays(plays) {}

    void endFrame(sd::Engine& engine) override;
    bool finished() const { return m_finished; }
    const std::vector<Play>& plays() const { return m_results; }
    void print(std::ostream& out) const;

private:
    void onTitle(sd::Engine& engine);
    void onGame(sd::Engine& engine);

    int m_plays;
    std::vector<Play> m_results;
    bool m_finished = false;
    int m_sceneSeen = -1;
    int m_loadsSeen = -1;
    uint64_t m_sceneFrame = 0;   // frames since the current scene loaded
    bool m_recorded = false;
    uint64_t m_playStart = 0;
};
