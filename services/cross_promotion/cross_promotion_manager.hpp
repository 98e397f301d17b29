#pragma once
// CrossPromotionManager: the ambient cross-promotion placement (Varosh::CrossPromotion).
// Rule: when enabled in the configuration, after `minRecordedPlays` recorded plays and while the
// internet is reachable, a card for the next promoted game (in turn, remembered across runs) is
// placed in the container unless it already holds one. A tap opens the game's https address.
#include "services/varosh.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class AmbientCardPresenter;
class PlayStats;
class ServicesPlatform;
class ServicesStore;

class CrossPromotionManager : public CrossPromotionService {
public:
    static constexpr const char* kNextKey = "cross_promotion_next";

    struct PromotedGame {
        std::string title;
        std::string tagline;
        std::string url;
    };

    CrossPromotionManager(const nlohmann::json& section, std::shared_ptr<ServicesStore> store,
                          std::shared_ptr<PlayStats> stats, std::shared_ptr<ServicesPlatform> platform,
                          std::shared_ptr<AmbientCardPresenter> presenter);

    bool tryShowCrossPromotionAmbient(sd::Transform& container) override;
    const std::vector<PromotedGame>& games() const { return m_games; }

private:
    std::shared_ptr<ServicesStore> m_store;
    std::shared_ptr<PlayStats> m_stats;
    std::shared_ptr<ServicesPlatform> m_platform;
    std::shared_ptr<AmbientCardPresenter> m_presenter;
    bool m_enabled = true;
    int m_minPlays = 1;
    std::vector<PromotedGame> m_games;
};
