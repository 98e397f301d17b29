#pragma once
// ServerManager: the services' server identity and record types (Varosh::Server).
// At start it lets the game register its record types first and only then registers the
// services' own (the base settings record under "game"), so the game's type wins that name.
// The player id is a random identifier made once and kept in the services' store; a stored id
// that is not of that form (a damaged or edited store) is replaced, with a diagnostic line.
#include "services/varosh.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

class ServicesStore;

class ServerManager : public ServerService {
public:
    static constexpr const char* kPlayerIdKey = "player_id";

    ServerManager(const nlohmann::json& section, std::shared_ptr<ServicesStore> store,
                  const std::function<void()>& registerGameObjects);

    std::string getPlayerID() override { return m_playerId; }
    void copyPlayerID(std::string& out) override { out.assign(m_playerId); }

    static std::string makePlayerId();
    static bool isPlayerId(const std::string& text);

private:
    static void registerOwnObjects();

    std::shared_ptr<ServicesStore> m_store;
    std::string m_playerId;
};
