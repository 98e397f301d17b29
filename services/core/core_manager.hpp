#pragma once
// CoreManager: the connection gate and the play statistics behind Varosh::Core. From the play
// numbered `connectionRequiredFromPlay` on (0: never) a play needs the internet. A refused check
// shows the services' notice once; it stays up however often the game asks, until the connection
// returns or the player closes it. Each closed-callback handed in meanwhile is called once.
#include "services/varosh.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

class PlayStats;
class PopupPresenter;
class ServicesPlatform;

class CoreManager : public CoreService {
public:
    static constexpr const char* kNoticeId = "no_connection";

    CoreManager(const nlohmann::json& section, std::shared_ptr<PlayStats> stats,
                std::shared_ptr<ServicesPlatform> platform, std::shared_ptr<PopupPresenter> presenter);
    ~CoreManager() override;

    bool checkForConnectionToPlay(std::function<void()> closedCallback) override;
    UseStats& getUseStats() override;

    // Closes the notice when the connection has come back while it was up.
    void tick();

    bool connectionRequired() const;
    bool noticeOpen() const { return m_noticeOpen; }

private:
    void showNotice();
    void closeNotice(bool hide);

    std::shared_ptr<PlayStats> m_stats;
    std::shared_ptr<ServicesPlatform> m_platform;
    std::shared_ptr<PopupPresenter> m_presenter;
    int m_requiredFromPlay = 3;
    std::string m_title, m_body, m_button;
    bool m_noticeOpen = false;
    std::vector<std::function<void()>> m_closedCallbacks;
};
