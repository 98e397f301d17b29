#include "services/server/server_manager.hpp"

#include "engine/core/log.hpp"
#include "services/core/services_store.hpp"
#include "settings/game_settings.hpp"
#include "settings/server_object_factory.hpp"

#include <random>

ServerManager::ServerManager(const nlohmann::json&, std::shared_ptr<ServicesStore> store,
                             const std::function<void()>& registerGameObjects)
    : m_store(std::move(store)) {
    if (registerGameObjects) registerGameObjects();
    registerOwnObjects();

    m_playerId = m_store->getString(kPlayerIdKey, "");
    if (isPlayerId(m_playerId)) return;
    if (m_store->hasKey(kPlayerIdKey)) sd::Log::warn("services: the stored player id is malformed; a new one is made");
    m_playerId = makePlayerId();
    m_store->setString(kPlayerIdKey, m_playerId);
}

// A random (version 4) identifier in its usual 8-4-4-4-12 hexadecimal form. It must differ from
// player to player, so it comes from the system's entropy, not from the seeded game random.
std::string ServerManager::makePlayerId() {
    std::random_device entropy;
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = entropy();
        for (int k = 0; k < 4; ++k) bytes[i + k] = uint8_t(r >> (8 * k));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += hex[bytes[i] >> 4];
        id += hex[bytes[i] & 0x0F];
    }
    return id;
}

// The services' own record types. "game" is normally taken by the game's record already; this
// one only serves a game that registers none.
void ServerManager::registerOwnObjects() { ServerObjectFactory::RegisterType<GameSettings>("game"); }

bool ServerManager::isPlayerId(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}
