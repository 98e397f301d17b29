#pragma once
// The services' start-up. startServices() starts them in a fixed order (server, settings, core,
// localisation, analytics, ads, cross-promotion, rating), each installing its Varosh access object;
// the ServicesRuntime owns them (the facade holds weak references) and is ticked at every frame
// start, so what the services deliver lands between frames. ServicesStartup is the first scene's
// start-up object: it wakes first, survives loads, and a second one destroys its own object.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "services/service_context.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sd { class Canvas; }
class AdPresenter;
class AmbientCardPresenter;
class CoreUIInterface;
class GameSettings;
class GameSettingsInterface;
class PopupPresenter;
class ServerInterface;

class ServerManager;
class SettingsService;
class CoreManager;
class LocalisationService;
class AnalyticsService;
class MediationAdService;
class CrossPromotionManager;
class RatingManager;
class ServicesStore;
class ServicesPlatform;
class PlayStats;

// What the game hands the services at start: the three calls of the first scene's interface
// components, and (for tests) presenters to use instead of the canvas ones.
struct ServicesHooks {
    std::function<void()> registerServerObjects;
    std::function<std::shared_ptr<GameSettings>()> localSettings;
    std::function<sd::Canvas*()> canvas;
    std::shared_ptr<PopupPresenter> popups;
    std::shared_ptr<AdPresenter> adScreen;
    std::shared_ptr<AmbientCardPresenter> cards;
};

class ServicesRuntime {
public:
    explicit ServicesRuntime(const ServiceContext& ctx) : context(ctx) {}
    ~ServicesRuntime();
    ServicesRuntime(const ServicesRuntime&) = delete;
    ServicesRuntime& operator=(const ServicesRuntime&) = delete;

    // Ad outcomes, the connection notice; called by the engine at each frame start.
    void tick(double unscaledDt);
    // After each scene load, within the loading frame.
    void sceneLoaded();
    // The most recently started runtime that is still alive.
    static std::shared_ptr<ServicesRuntime> current();

    // Kept first: the services may hold on to the context they were started with.
    const ServiceContext context;
    std::vector<std::string> startOrder;

    std::shared_ptr<ServicesStore> store;
    std::shared_ptr<ServicesPlatform> platform;
    std::shared_ptr<PlayStats> stats;
    std::shared_ptr<PopupPresenter> popups;
    std::shared_ptr<AdPresenter> adScreen;
    std::shared_ptr<AmbientCardPresenter> cards;

    // In start order, so they stop in the reverse one.
    std::shared_ptr<ServerManager> server;
    std::shared_ptr<SettingsService> settings;
    std::shared_ptr<CoreManager> core;
    std::shared_ptr<LocalisationService> localisation;
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<MediationAdService> ads;
    std::shared_ptr<CrossPromotionManager> crossPromotion;
    std::shared_ptr<RatingManager> rating;
};

std::shared_ptr<ServicesRuntime> startServices(const ServiceContext& ctx, ServicesHooks hooks = {});

class ServicesStartup : public sd::Behaviour<ServicesStartup> {
public:
    static constexpr int kExecutionOrder = -1000000; // wakes before every game component

    ServicesStartup() { setExecutionOrder(kExecutionOrder); }

    // Set by whoever builds the first scene.
    ServiceContext context;
    sd::Ref<GameSettingsInterface> gameSettingsInterface;
    sd::Ref<ServerInterface> serverInterface;
    sd::Ref<CoreUIInterface> uiInterface;
    // The services it keeps alive: the ones already running (started by the program), else the
    // ones it starts itself.
    std::shared_ptr<ServicesRuntime> runtime;

    void awake() override;
    void onDestroy() override;

    // The live start-up object, if any.
    static ServicesStartup* instance();

private:
    ServicesHooks hooks() const;
    bool m_primary = false;
};
