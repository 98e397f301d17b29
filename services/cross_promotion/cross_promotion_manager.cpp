/*
 * Reads the list of promoted games once at construction, then offers one of them each time the
 * game names a container. An attempt passes the configuration, play count, reachability and
 * existing-card checks before the presenter is asked to draw. The turn is a counter in the
 * services' store, moved on only after a card was placed.
 */
#include "services/cross_promotion/cross_promotion_manager.hpp"

#include "engine/core/log.hpp"
#include "services/core/config_read.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "services/cross_promotion/ambient_card_presenter.hpp"

CrossPromotionManager::CrossPromotionManager(const nlohmann::json& section, std::shared_ptr<ServicesStore> store,
                                             std::shared_ptr<PlayStats> stats, std::shared_ptr<ServicesPlatform> platform,
                                             std::shared_ptr<AmbientCardPresenter> presenter)
    : m_store(std::move(store)), m_stats(std::move(stats)), m_platform(std::move(platform)),
      m_presenter(std::move(presenter)) {
    ConfigRead read("crossPromotion", section);
    m_enabled = read.boolean("enabled", true);
    m_minPlays = read.integer("minRecordedPlays", 1, 0, 1000000);
    const nlohmann::json& games = read.array("games");
    for (size_t i = 0; i < games.size(); ++i) {
        // Names the entry by its place in the configuration, which differs from its index in
        // m_games once an earlier entry was skipped.
        std::string where = "crossPromotion.games[" + std::to_string(i) + "]";
        ConfigRead game(where, games[i]);
        PromotedGame g{game.text("title", ""), game.text("tagline", ""), game.text("url", "")};
        // Only a web address goes to the system's handler.
        if (g.title.empty() || g.url.rfind("https://", 0) != 0) {
            sd::Log::warn("services: configuration " + where + " needs a title and an https url; skipped");
            continue;
        }
        m_games.push_back(std::move(g));
    }
}

bool CrossPromotionManager::tryShowCrossPromotionAmbient(sd::Transform& container) {
    if (!m_enabled || m_games.empty() || m_stats->playsRecorded() < m_minPlays) return false;
    if (!m_platform->reachable() || m_presenter->hasCard(container)) return false;
    int64_t next = m_store->getInt(kNextKey, 0);
    // The counter grows without wrapping, and the remainder picks the game: with 3 games a stored
    // 7 gives index 1. The empty-list test above keeps the divisor from being zero, and a negative
    // stored value counts as 0.
    const PromotedGame& game = m_games[size_t(next < 0 ? 0 : next) % m_games.size()];
    std::string url = game.url;
    // The tap handler holds its own platform pointer and address instead of this, so it does not
    // depend on the manager's lifetime.
    auto platform = m_platform;
    bool placed = m_presenter->place(container, {game.title, game.tagline}, [platform, url] { platform->openUrl(url); });
    if (placed) m_store->setInt(kNextKey, (next < 0 ? 0 : next) + 1);
    return placed;
}
