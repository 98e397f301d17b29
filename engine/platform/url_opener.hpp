#pragma once
// UrlOpener: hands an address to the system's handler (browser, mail program). SystemUrlOpener
// goes through SDL_OpenURL, never a shell, and only for http, https and mailto addresses; control
// characters and spaces are percent-encoded first, so no text can smuggle a second argument or
// line. RecordingUrlOpener keeps the addresses exactly as asked, for tests and headless runs.
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address was refused or the system has no handler (a diagnostic line says why).
    virtual bool open(const std::string& url) = 0;
};

// The address as it goes to the system, or empty when its scheme is not http, https or mailto.
std::string safeUrl(std::string_view url);

class SystemUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

class RecordingUrlOpener final : public UrlOpener {
public:
    // logOpens: one info line per address (headless runs say what they would have opened).
    explicit RecordingUrlOpener(bool logOpens = false) : m_log(logOpens) {}
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return m_opened; }
    void clear() { m_opened.clear(); }

private:
    bool m_log;
    std::vector<std::string> m_opened;
};

} // namespace sd
