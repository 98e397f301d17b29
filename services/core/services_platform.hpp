#pragma once
// ServicesPlatform: what the publisher services take from the platform: internet reachability
// (--offline forces it off on top of the platform's answer), opening a URL with the system's
// handler and the wall clock in UTC milliseconds. It forwards to sd::Platform, so tests steer it
// with sd::TestPlatform.
#include <cstdint>
#include <string>

class ServicesPlatform {
public:
    explicit ServicesPlatform(bool offline = false) : m_offline(offline) {}

    bool reachable() const;
    void openUrl(const std::string& url);
    int64_t nowMs() const;

private:
    bool m_offline;
};
