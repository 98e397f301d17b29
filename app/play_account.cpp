/*
 * Follows the run from the end of each frame and notes one result per finished play. endFrame()
 * resets the per-scene state when the load count changes, then hands the frame to onTitle() or
 * onGame(). onGame() adds the result, and the next title screen fills in its wallet and decides
 * whether enough plays are done.
 */
#include "app/play_account.hpp"

#include "gameplay/player.hpp"
#include "progression/gold_system.hpp"

#include <cmath>
#include <ostream>

namespace {
// 60 * 60 * 5 is 18000 frames, five minutes at 60 frames a second.
constexpr uint64_t kGiveUp = 60 * 60 * 5; // a play that never ends is reported and left
} // namespace

void PlayAccount::endFrame(sd::Engine& engine) {
    if (m_finished || !engine.scene()) return;
    if (engine.sceneLoadCount() != m_loadsSeen) {
        m_loadsSeen = engine.sceneLoadCount();
        m_sceneSeen = engine.scene()->buildIndex();
        m_sceneFrame = 0;
        m_recorded = false;
    }
    ++m_sceneFrame;
    if (m_sceneSeen == 0) onTitle(engine);
    else if (m_sceneSeen == 1) onGame(engine);
}

void PlayAccount::onTitle(sd::Engine& engine) {
    auto* gold = GoldSystem::instance.get();
    // Only a result still at -1 is filled, so later title frames leave the balance alone.
    if (!m_results.empty() && m_results.back().walletAfter < 0 && gold) m_results.back().walletAfter = gold->getGold();
    if (int(m_results.size()) >= m_plays) {
        m_finished = true;
        engine.requestQuit();
        return;
    }
}

void PlayAccount::onGame(sd::Engine& engine) {
    auto* player = engine.findComponent<Player>();
    if (!player) return;
    if (m_sceneFrame == 1) m_playStart = engine.frameCount();
    if (!player->gameEnded) {
        if (m_sceneFrame > kGiveUp) {
            // No result is added for this play, so print() reports the shortfall.
            m_finished = true;
            engine.requestQuit();
        }
        return;
    }
    // Frames of this scene can follow the end of the play; the flag keeps them from adding it
    // again.
    if (!m_recorded) {
        m_recorded = true;
        Play p;
        p.ending = player->timerCurrent > 0 ? "crash" : "time";
        p.height = int(std::trunc(player->maxHeigth));
        p.backflips = player->currentSpins;
        p.dives = player->currentDives;
        p.goldCollected = player->goldCollected;
        p.frames = engine.frameCount() - m_playStart;
        m_results.push_back(p);
    }
}

void PlayAccount::print(std::ostream& out) const {
    int n = 0;
    for (const Play& p : m_results) {
        out << "Play " << ++n << ": ended by " << p.ending << " after " << p.frames / 60.0 << " s, height " << p.height
            << ", " << p.backflips << " backflips, " << p.dives << " dives, " << p.goldCollected << " gold collected";
        if (p.walletAfter >= 0) out << ", wallet " << p.walletAfter;
        out << ".\n";
    }
    if (int(m_results.size()) < m_plays) out << "Only " << m_results.size() << " of " << m_plays << " plays finished.\n";
}
