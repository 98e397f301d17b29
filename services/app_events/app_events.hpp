#pragma once
// AppEvents: the social-network SDK's app events as the game calls them. Initialisation
// completes on a later frame (the completion is posted to the engine's main thread), and it
// succeeds when an analytics pipeline is running and the "analytics.appEvents.appId" setting
// is filled in. Activations and named events (with an optional number to sum) go into the
// analytics queue and the --analytics-out file as kind "app_event". Main thread only.
#include <functional>
#include <string>
#include <string_view>

class AppEvents {
public:
    static bool isInitialized();
    // The completion is called once, on a later frame, whether or not initialisation succeeded.
    static void init(std::function<void()> completion);
    static void activateApp();
    static void logAppEvent(std::string_view name);
    static void logAppEvent(const std::string& name, double valueToSum);
};
