#pragma once
// PlayAccount: the headless account of a run. It walks the whole loop the way a player does,
// from the pointer alone: taps the title's start button, lets the autopilot fly the play, waits
// on the end screen, taps the x1 collect button, and again, for the asked number of plays.
// Each play's outcome is written down for the plain report that headless runs print.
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
    void tapObject(sd::Engine& engine, sd::SceneObject* object);

    int m_plays;
    std::vector<Play> m_results;
    bool m_finished = false;
    int m_sceneSeen = -1;
    int m_loadsSeen = -1;
    uint64_t m_sceneFrame = 0;   // frames since the current scene loaded
    uint64_t m_endedFrame = 0;   // frame of the scene in which the play ended
    bool m_recorded = false;
    bool m_collectTapped = false;
    bool m_releasePending = false;
    uint64_t m_playStart = 0;
};
