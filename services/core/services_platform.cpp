/*
 * Forwards to sd::Platform; the offline flag is tested first, so when it is set the platform is
 * not asked.
 */
#include "services/core/services_platform.hpp"

#include "engine/platform/platform.hpp"

bool ServicesPlatform::reachable() const { return !m_offline && sd::Platform::reachability().internetReachable(); }

void ServicesPlatform::openUrl(const std::string& url) { sd::Platform::urlOpener().open(url); }

int64_t ServicesPlatform::nowMs() const { return sd::Platform::clock().utcMillis(); }
