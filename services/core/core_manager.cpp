/*
 * Decides whether a play may start and, if it needs a connection that is missing, opens one notice
 * and queues the callers' callbacks. The notice closes through closeNotice, whether from a button,
 * from tick or from a later check, and that runs the queue. Only tick and new checks notice a
 * returned connection, so tick has to be called regularly.
 */
#include "services/core/core_manager.hpp"

#include "engine/core/log.hpp"
#include "services/core/config_read.hpp"
#include "services/core/guarded_call.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/popup_presenter.hpp"
#include "services/core/services_platform.hpp"

CoreManager::CoreManager(const nlohmann::json& section, std::shared_ptr<PlayStats> stats,
                         std::shared_ptr<ServicesPlatform> platform, std::shared_ptr<PopupPresenter> presenter)
    : m_stats(std::move(stats)), m_platform(std::move(platform)), m_presenter(std::move(presenter)) {
    ConfigRead read("core", section);
    m_requiredFromPlay = read.integer("connectionRequiredFromPlay", 3, 0, 1000000);
    const nlohmann::json& notice = read.object("notice");
    ConfigRead texts("core.notice", notice);
    m_title = texts.text("title", "No connection");
    m_body = texts.text("body", "An internet connection is needed to keep playing.");
    m_button = texts.text("button", "Try again");
}

CoreManager::~CoreManager() {
    // The notice's button handler captures this object, so the popup is closed with it; waiting
    // callbacks are not run.
    if (m_noticeOpen && m_presenter) m_presenter->hide(kNoticeId);
}

bool CoreManager::connectionRequired() const {
    // The play about to start counts too: with a threshold of 3, one recorded play gives 2 and is
    // free, two give 3 and need the connection.
    return m_requiredFromPlay > 0 && int64_t(m_stats->playsRecorded()) + 1 >= m_requiredFromPlay;
}

bool CoreManager::checkForConnectionToPlay(std::function<void()> closedCallback) {
    if (!connectionRequired() || m_platform->reachable()) {
        if (m_noticeOpen) closeNotice(true);
        return true;
    }
    // The player (or a scene load) may have closed it since the last check.
    if (m_noticeOpen && !m_presenter->showing(kNoticeId)) closeNotice(false);
    // Queued after a lost notice has been closed, so this callback waits for the new notice.
    if (closedCallback) m_closedCallbacks.push_back(std::move(closedCallback));
    if (!m_noticeOpen) showNotice();
    return false;
}

UseStats& CoreManager::getUseStats() { return *m_stats; }

void CoreManager::tick() {
    if (!m_noticeOpen) return;
    if (m_platform->reachable()) closeNotice(true);
    else if (!m_presenter->showing(kNoticeId)) closeNotice(false);
}

void CoreManager::showNotice() {
    m_noticeOpen = true;
    sd::Log::info("services: a connection is needed to play; showing the notice");
    // closeNotice gets false because the popup is already gone once a choice is reported.
    m_presenter->show({kNoticeId, m_title, m_body, m_button, ""}, [this](PopupChoice) { closeNotice(false); });
}

void CoreManager::closeNotice(bool hide) {
    if (!m_noticeOpen) return;
    m_noticeOpen = false;
    if (hide) m_presenter->hide(kNoticeId);
    // The flag is cleared and the list emptied before the callbacks run, so one that checks again
    // can open a new notice and queue itself without disturbing this loop.
    auto callbacks = std::move(m_closedCallbacks);
    m_closedCallbacks.clear();
    for (auto& callback : callbacks) callGuarded("a connection-notice callback", callback);
}
