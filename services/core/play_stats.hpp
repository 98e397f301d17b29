#pragma once
// PlayStats: the services' count of finished plays, kept in the services' own store so that it
// survives restarts. The connection rule, the rating prompt and the interstitial rule read it.
#include "services/varosh.hpp"

#include <memory>

class ServicesStore;

class PlayStats : public UseStats {
public:
    static constexpr const char* kKey = "plays_recorded";

    explicit PlayStats(std::shared_ptr<ServicesStore> store) : m_store(std::move(store)) {}
    void RecordANewPlay() override;
    int32_t playsRecorded() const override;

private:
    std::shared_ptr<ServicesStore> m_store;
};
