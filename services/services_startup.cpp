/*
 * Starts the game's services in one fixed order and ties their lifetime to a single owning object.
 * startServices builds a ServicesRuntime, fills it service by service and installs each one in its
 * Varosh access object before the next is built. After that the engine drives it: ServicesTicker
 * forwards frame starts and scene loads to the runtime. ServicesStartup decides in awake whether
 * to keep, adopt or start a runtime, and gives up its share in onDestroy. The ticker and s_current
 * refer to the runtime weakly, so it ends when its last outside owner lets go.
 */
#include "services/services_startup.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "services/ads/mediation_ad_service.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/ads/canvas_ad_presenter.hpp"
#include "services/core/canvas_popup_presenter.hpp"
#include "services/core/quiet_presenters.hpp"
#include "services/core/services_canvas.hpp"
#include "services/cross_promotion/canvas_card_presenter.hpp"
#include "services/core/core_manager.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "services/cross_promotion/cross_promotion_manager.hpp"
#include "services/localisation/language_service.hpp"
#include "services/rating/rating_manager.hpp"
#include "services/server/server_manager.hpp"
#include "services/settings_service.hpp"
#include "services/varosh.hpp"
#include "settings/settings_sdk_bases.hpp"

namespace {
// Ticks the current runtime at the start of every frame, before the posts and the scene's
// components, so what the services deliver lands between frames.
class ServicesTicker : public sd::EngineSystem {
public:
    // Weak, so a ticker still registered with the engine does not keep stopped services alive;
    // once the runtime is gone both callbacks do nothing.
    std::weak_ptr<ServicesRuntime> runtime;
    void beginFrame(sd::Engine& engine) override {
        if (auto r = runtime.lock()) r->tick(engine.unscaledDeltaTime());
    }
    void sceneLoaded(sd::Engine&, sd::Scene&) override {
        if (auto r = runtime.lock()) r->sceneLoaded();
    }
};

std::weak_ptr<ServicesRuntime> s_current;

// An engine keeps one ticker: a later start on the same engine finds it and points it at the new
// runtime, so the services are not ticked twice a frame.
void attachTicker(sd::Engine& engine, const std::shared_ptr<ServicesRuntime>& runtime) {
    auto* ticker = engine.system<ServicesTicker>();
    if (!ticker) ticker = engine.addSystem<ServicesTicker>();
    ticker->runtime = runtime;
}
// Drawn on the canvas when there is an engine to draw with; quiet ones otherwise.
void makePresenters(ServicesRuntime& rt, ServicesHooks& hooks) {
    sd::Engine* engine = rt.context.engine;
    auto canvas = std::make_shared<ServicesCanvas>(engine, hooks.canvas);
    // A presenter given in the hooks wins over both the canvas and the quiet one, and each of the
    // three is chosen on its own, so a test may replace just one.
    if (hooks.popups) rt.popups = hooks.popups;
    else if (engine) rt.popups = std::make_shared<CanvasPopupPresenter>(canvas);
    else rt.popups = std::make_shared<QuietPopupPresenter>();
    if (hooks.adScreen) rt.adScreen = hooks.adScreen;
    else if (engine) rt.adScreen = std::make_shared<CanvasAdPresenter>(canvas);
    else rt.adScreen = std::make_shared<QuietAdPresenter>();
    if (hooks.cards) rt.cards = hooks.cards;
    else if (engine) rt.cards = std::make_shared<CanvasCardPresenter>();
    else rt.cards = std::make_shared<QuietCardPresenter>();
}
} // namespace

ServicesRuntime::~ServicesRuntime() {
    // Reverse start order; the access objects' weak references then read as absent.
    rating.reset();
    crossPromotion.reset();
    ads.reset();
    analytics.reset();
    localisation.reset();
    core.reset();
    settings.reset();
    server.reset();
}

std::shared_ptr<ServicesRuntime> ServicesRuntime::current() { return s_current.lock(); }

// The null checks cover a runtime that was constructed directly and never filled by startServices.
void ServicesRuntime::tick(double unscaledDt) {
    if (core) core->tick();
    if (ads) ads->tick(unscaledDt);
}

void ServicesRuntime::sceneLoaded() {
    if (ads) ads->sceneLoaded();
}

std::shared_ptr<ServicesRuntime> startServices(const ServiceContext& ctx, ServicesHooks hooks) {
    auto rt = std::make_shared<ServicesRuntime>(ctx);
    // The services are given the runtime's own copy, not the caller's argument. As the first
    // declared member it is destroyed last, so a reference kept by a service stays valid.
    const ServiceContext& c = rt->context;
    rt->store = std::make_shared<ServicesStore>(c.dataDir);
    rt->platform = std::make_shared<ServicesPlatform>(c.options.offline);
    rt->stats = std::make_shared<PlayStats>(rt->store);
    makePresenters(*rt, hooks);

    // The registration hook is handed over before the settings service is built, because that
    // constructor may parse a kept server copy and then needs the settings type in
    // ServerObjectFactory.
    rt->server = std::make_shared<ServerManager>(c.section("server"), rt->store, hooks.registerServerObjects);
    Varosh::Server.install(rt->server);
    rt->startOrder.push_back("server");

    // The hook is empty when startServices is called with default hooks, and calling an empty
    // std::function throws, hence the test. A hook that returns null ends in the same warning.
    std::shared_ptr<GameSettings> local = hooks.localSettings ? hooks.localSettings() : nullptr;
    if (!local) sd::Log::warn("services: the game supplies no settings object; a bare one is handed out");
    rt->settings = std::make_shared<RemoteSettingsService>(c, std::move(local));
    Varosh::GameSettings.install(rt->settings);
    rt->startOrder.push_back("settings");

    rt->core = std::make_shared<CoreManager>(c.section("core"), rt->stats, rt->platform, rt->popups);
    Varosh::Core.install(rt->core);
    rt->startOrder.push_back("core");

    rt->localisation = std::make_shared<LanguageService>(c);
    Varosh::Localisation.install(rt->localisation);
    rt->startOrder.push_back("localisation");

    rt->analytics = std::make_shared<AnalyticsPipeline>(c);
    Varosh::Analytics.install(rt->analytics);
    rt->startOrder.push_back("analytics");

    rt->ads = std::make_shared<MediationAdService>(c, rt->stats, rt->platform, rt->adScreen);
    Varosh::Ads.install(rt->ads);
    rt->startOrder.push_back("ads");

    rt->crossPromotion = std::make_shared<CrossPromotionManager>(c.section("crossPromotion"), rt->store, rt->stats,
                                                                 rt->platform, rt->cards);
    Varosh::CrossPromotion.install(rt->crossPromotion);
    rt->startOrder.push_back("crossPromotion");

    rt->rating = std::make_shared<RatingManager>(c.section("rating"), rt->store, rt->stats, rt->platform, rt->popups);
    Varosh::Rating.install(rt->rating);
    rt->startOrder.push_back("rating");

    // Attached after the last service is in place, so the first tick finds a complete runtime.
    if (c.engine) attachTicker(*c.engine, rt);
    // Neither this nor the ticker owns the runtime. The caller must keep the returned pointer;
    // dropping it stops the services at once.
    s_current = rt;
    sd::Log::info("services: started");
    return rt;
}

// ---- ServicesStartup ----

namespace {
sd::Ref<ServicesStartup> s_instance;
}

ServicesStartup* ServicesStartup::instance() { return s_instance.get(); }

// Settles which runtime this object holds: one set beforehand is kept, else the current one is
// adopted if it runs on this engine, else a new one is started.
void ServicesStartup::awake() {
    sd::Engine& engine = scene().engine();
    // One run is one engine: a second engine in the process (tests) starts services of its own.
    if (ServicesStartup* live = s_instance.get(); live && live != this && &live->scene().engine() == &engine) {
        // The services already run from an earlier scene's start-up object.
        object().destroy();
        // Leaves before m_primary is set, so the duplicate's onDestroy does nothing.
        return;
    }
    s_instance = this;
    m_primary = true;
    object().dontDestroyOnLoad();
    if (auto current = ServicesRuntime::current(); !runtime && current && current->context.engine == &engine)
        runtime = current;
    if (!runtime) {
        // Filled in before the start, since without an engine startServices picks quiet presenters
        // and attaches no ticker.
        if (!context.engine) context.engine = &engine;
        runtime = startServices(context, hooks());
    }
}

void ServicesStartup::onDestroy() {
    // Drops only this object's share; a program that started the services itself and still holds
    // the runtime keeps them running.
    if (m_primary) runtime.reset();
}

// The lambdas capture copies of the references, not `this`, so they may outlive this component.
// Each looks its target up when called and does nothing or answers null if it is absent.
ServicesHooks ServicesStartup::hooks() const {
    ServicesHooks h;
    auto server = serverInterface;
    h.registerServerObjects = [server] {
        if (auto* s = server.get()) s->RegisterServerObjects();
    };
    auto settings = gameSettingsInterface;
    h.localSettings = [settings]() -> std::shared_ptr<GameSettings> {
        auto* s = settings.get();
        return s ? s->GetGameSettings() : nullptr;
    };
    auto ui = uiInterface;
    h.canvas = [ui]() -> sd::Canvas* {
        auto* u = ui.get();
        return u ? u->GetCanvas() : nullptr;
    };
    return h;
}
