/*
 * Checks the prompt's conditions, shows the popup and handles the player's answer. The settings
 * are read once at construction, while the time of the last prompt, the number of prompts and the
 * rated mark are kept in the services' store and so limit later runs too. tryShowRatingPopUp()
 * asks allowed(), records the prompt and shows it; the popup's callback then ends in chosen().
 */
#include "services/rating/rating_manager.hpp"

#include "engine/core/log.hpp"
#include "services/core/config_read.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/popup_presenter.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "services/varosh.hpp"

namespace {
constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

// The player's language first; the configured words where the language files have none.
std::string localised(const char* key, const std::string& configured) {
    std::string text = Varosh::Localisation.GetLocalisedString(key);
    // A missing text comes back as a marker string, not an empty one, so the marker is what must
    // be compared.
    return text == LocalisationAccess::kKeyNotFound ? configured : text;
}
} // namespace

RatingManager::RatingManager(const nlohmann::json& section, std::shared_ptr<ServicesStore> store,
                             std::shared_ptr<PlayStats> stats, std::shared_ptr<ServicesPlatform> platform,
                             std::shared_ptr<PopupPresenter> presenter)
    : m_store(std::move(store)), m_stats(std::move(stats)), m_platform(std::move(platform)),
      m_presenter(std::move(presenter)) {
    ConfigRead read("rating", section);
    m_minPlays = read.integer("minRecordedPlays", 3, 0, 1000000);
    m_minDaysBetween = read.number("minDaysBetween", 3, 0, 3650);
    m_maxPrompts = read.integer("maxPrompts", 3, 0, 1000);
    m_storeUrl = read.text("storeUrl", "");
    ConfigRead texts("rating.texts", read.object("texts"));
    m_title = texts.text("title", "Enjoying the game?");
    m_body = texts.text("body", "A rating helps a lot.");
    m_rate = texts.text("rate", "Rate");
    m_later = texts.text("later", "Not now");
    if (m_storeUrl.rfind("https://", 0) != 0) {
        if (!m_storeUrl.empty()) sd::Log::warn("services: configuration rating.storeUrl is not an https address");
        else sd::Log::warn("services: no rating.storeUrl in the configuration; the rating prompt stays off");
        // An empty address is the off switch: allowed() tests it first, so chosen() is not reached
        // without an https address.
        m_storeUrl.clear();
    }
}

RatingManager::~RatingManager() {
    // The popup's callback captures this, so a popup still showing is taken down before the
    // manager goes.
    if (m_presenter && m_presenter->showing(kPopupId)) m_presenter->hide(kPopupId);
}

bool RatingManager::allowed() const {
    if (m_storeUrl.empty() || m_store->getInt(kRatedKey, 0) != 0) return false;
    if (m_stats->playsRecorded() < m_minPlays) return false;
    if (m_store->getInt(kPromptsKey, 0) >= m_maxPrompts) return false;
    // The first prompt has no waiting time, so a missing key must be told apart from a stored
    // time. With the default 3 days, later prompts wait 3 * 86,400,000 = 259,200,000 ms.
    if (m_store->hasKey(kLastShownKey)) {
        int64_t since = m_platform->nowMs() - m_store->getInt(kLastShownKey, 0);
        // A clock set back before the last prompt counts as "just shown".
        if (since < 0 || double(since) < m_minDaysBetween * double(kMsPerDay)) return false;
    }
    // A popup already on screen blocks another, so repeated calls neither stack popups nor use up
    // the prompt count.
    return m_platform->reachable() && !m_presenter->showing(kPopupId);
}

void RatingManager::tryShowRatingPopUp() {
    if (!allowed()) return;
    // Time and count are written before the popup appears, so a prompt left unanswered when the
    // run ends still counts towards both limits.
    m_store->setInt(kLastShownKey, m_platform->nowMs());
    m_store->setInt(kPromptsKey, m_store->getInt(kPromptsKey, 0) + 1);
    // Texts are looked up at each showing, with the configured words as fallback. Any choice other
    // than Primary counts as "later".
    m_presenter->show({kPopupId, localised("UI.RatingTitle", m_title), localised("UI.RatingBody", m_body),
                       localised("UI.RatingRate", m_rate), localised("UI.RatingLater", m_later)},
                      [this](PopupChoice choice) { chosen(choice == PopupChoice::Primary); });
}

void RatingManager::chosen(bool rate) {
    m_presenter->hide(kPopupId);
    if (!rate) return;
    // Records the choice to rate, not a finished rating: the mark is set before the store page
    // opens and stops later prompts whatever happens there.
    m_store->setInt(kRatedKey, 1);
    m_platform->openUrl(m_storeUrl);
}
