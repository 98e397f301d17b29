#pragma once
// RatingManager: decides when to ask the player to rate the game (Varosh::Rating).
// Rule: the prompt shows only after `minRecordedPlays` recorded plays, while the internet is
// reachable, at most once every `minDaysBetween` days, at most `maxPrompts` times in all, and
// never again once the player chose to rate. "Rate" opens the store page of the configuration
// with the system's handler; "Not now" just closes it. Its state lives in the services' store.
#include "services/varosh.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class PlayStats;
class PopupPresenter;
class ServicesPlatform;
class ServicesStore;

class RatingManager : public RatingService {
public:
    static constexpr const char* kPopupId = "rating";
    static constexpr const char* kRatedKey = "rating_rated";
    static constexpr const char* kLastShownKey = "rating_last_shown_ms";
    static constexpr const char* kPromptsKey = "rating_prompts";

    RatingManager(const nlohmann::json& section, std::shared_ptr<ServicesStore> store, std::shared_ptr<PlayStats> stats,
                  std::shared_ptr<ServicesPlatform> platform, std::shared_ptr<PopupPresenter> presenter);
    ~RatingManager() override;

    void tryShowRatingPopUp() override;
    // Whether the rule lets the prompt show now.
    bool allowed() const;

private:
    void chosen(bool rate);

    std::shared_ptr<ServicesStore> m_store;
    std::shared_ptr<PlayStats> m_stats;
    std::shared_ptr<ServicesPlatform> m_platform;
    std::shared_ptr<PopupPresenter> m_presenter;
    int m_minPlays = 3;
    double m_minDaysBetween = 3;
    int m_maxPrompts = 3;
    std::string m_storeUrl;
    std::string m_title, m_body, m_rate, m_later;
};
