#pragma once
// Varosh: the one static facade through which the game reaches the publisher's services.
// Each service installs its access object's back end when it starts; the game fetches the
// access object at every call (Varosh::Ads.CanShowRewardAd(...)) and keeps no reference.
// An access object whose service is absent (or gone) answers false / does nothing, and never
// calls a callback. All calls and every callback happen on the engine's main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sd { class Transform; }
class GameSettings;

struct AdsManager {
    enum class VideoResult : int32_t { Failed = 0, FailedNoInternet = 1, Skipped = 2, Finished = 3 };
};
using RewardAdCallback = std::function<void(AdsManager::VideoResult)>;
using InterstitialCallback = std::function<void()>;

struct AnalyticsHandler {
    struct Param {
        std::string name;
        std::variant<std::string, int32_t> value;
        Param(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
        Param(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
        Param(std::string n, int32_t v) : name(std::move(n)), value(v) {}
        bool operator==(const Param&) const = default;
    };
};

// The multicast notification raised after a new settings object was put in place.
// Handlers are keyed by their owner (a component's `this`) and called in subscription order.
// A raise calls the handlers subscribed when it began; one unsubscribed meanwhile (a component
// destroyed by an earlier handler) is no longer called. A handler that throws is logged and the
// others still run.
class BasicEventList {
public:
    using BasicEvent = std::function<void()>;
    void subscribe(const void* owner, BasicEvent handler);
    void unsubscribe(const void* owner);
    void raise();
    size_t count() const;
    void clear();
private:
    struct Entry {
        const void* owner;
        BasicEvent handler;
        bool removed = false;
    };
    void compact();
    std::vector<Entry> m_handlers;
    int m_raising = 0; // nesting depth: entries are only erased when no raise is running
};

struct GameSettingsEvents {
    using BasicEvent = BasicEventList::BasicEvent;
    static BasicEventList GameSettingsUpdated;
};

// ---- The back ends the services implement (tests install doubles). ----
class AdService {
public:
    virtual ~AdService() = default;
    virtual bool canShowRewardAd(const std::string& location) = 0;
    virtual void showRewardAd(const std::string& location, RewardAdCallback done) = 0;
    virtual bool canShowInterstitialAd(const std::string& location) = 0;
    virtual void showInterstitialAd(const std::string& location, InterstitialCallback done) = 0;
    virtual void setBannerAdsEnabled(bool enabled) = 0;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void sendEvent(const std::string& name, const std::vector<AnalyticsHandler::Param>& params) = 0;
};

class UseStats {
public:
    virtual ~UseStats() = default;
    virtual void RecordANewPlay() = 0;
    virtual int32_t playsRecorded() const = 0;
};

class CoreService {
public:
    virtual ~CoreService() = default;
    virtual bool checkForConnectionToPlay(std::function<void()> closedCallback) = 0;
    virtual UseStats& getUseStats() = 0;
};

class SettingsService {
public:
    virtual ~SettingsService() = default;
    virtual GameSettings& getGameSettings() = 0;
};

class RatingService {
public:
    virtual ~RatingService() = default;
    virtual void tryShowRatingPopUp() = 0;
};

class CrossPromotionService {
public:
    virtual ~CrossPromotionService() = default;
    virtual bool tryShowCrossPromotionAmbient(sd::Transform& container) = 0;
};

class LocalisationService {
public:
    virtual ~LocalisationService() = default;
    virtual std::string getLocalisedString(const std::string& key) = 0;
};

class ServerService {
public:
    virtual ~ServerService() = default;
    virtual std::string getPlayerID() = 0;
    // Into a caller's reused buffer, so a per-event copy allocates nothing once it has grown.
    virtual void copyPlayerID(std::string& out) { out = getPlayerID(); }
};

// ---- Access objects, as the game calls them. ----
class AdsAccess {
public:
    bool CanShowRewardAd(const std::string& location);
    void ShowRewardAd(const std::string& location, RewardAdCallback rewardAdFinished);
    bool CanShowInterstitialAd(const std::string& location);
    void ShowInterstitialAd(const std::string& location, InterstitialCallback interstitalFinished = nullptr);
    void SetBannerAdsEnabled(bool enabled);
    void install(std::weak_ptr<AdService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<AdService> m_service;
};

class AnalyticsAccess {
public:
    void SendEvent(const std::string& eventName);
    void SendEvent(const std::string& eventName, const std::string& paramName, const std::string& paramVal);
    void SendEvent(const std::string& eventName, const std::string& paramName, const char* paramVal);
    void SendEvent(const std::string& eventName, const std::string& paramName, int32_t paramVal);
    void SendEvent(const std::string& eventName, const std::vector<AnalyticsHandler::Param>& moreParams);
    void install(std::weak_ptr<AnalyticsService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<AnalyticsService> m_service;
};

class CoreAccess {
public:
    bool CheckForConnectionToPlay(std::function<void()> closedCallback = nullptr);
    UseStats& GetUseStats();
    void install(std::weak_ptr<CoreService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<CoreService> m_service;
};

class GameSettingsAccess {
public:
    // Never absent: without a service it answers a bare default object.
    GameSettings& GetGameSettings();
    void install(std::weak_ptr<SettingsService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<SettingsService> m_service;
};

class RatingAccess {
public:
    void TryShowRatingPopUp();
    void install(std::weak_ptr<RatingService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<RatingService> m_service;
};

class CrossPromotionAccess {
public:
    bool TryShowCrossPromotionAmbient(sd::Transform& containerTransform);
    void install(std::weak_ptr<CrossPromotionService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<CrossPromotionService> m_service;
};

class LocalisationAccess {
public:
    static constexpr const char* kKeyNotFound = "-KEY NOT FOUND-";
    std::string GetLocalisedString(const std::string& key);
    void install(std::weak_ptr<LocalisationService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<LocalisationService> m_service;
};

class ServerAccess {
public:
    std::string GetPlayerID();
    void CopyPlayerID(std::string& out);
    void install(std::weak_ptr<ServerService> service) { m_service = std::move(service); }
private:
    std::weak_ptr<ServerService> m_service;
};

class Varosh {
public:
    static AdsAccess Ads;
    static AnalyticsAccess Analytics;
    static CoreAccess Core;
    static GameSettingsAccess GameSettings;
    static RatingAccess Rating;
    static CrossPromotionAccess CrossPromotion;
    static LocalisationAccess Localisation;
    static ServerAccess Server;
    // Detaches every service (between tests, and at shutdown).
    static void reset();
};
