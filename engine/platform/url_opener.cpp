/*
 * Checks an address and encodes it before handing it to SDL, or merely records it. An empty result
 * from safeUrl means refusal, so SystemUrlOpener never passes that on.
 */
#include "engine/platform/url_opener.hpp"

#include "engine/core/log.hpp"

#include <SDL.h>

namespace sd {

namespace {
bool schemeAllowed(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
        // Setting bit 0x20 lowercases letters and leaves digits, plus, minus and dot as they are,
        // so "HTTPS" matches too.
        scheme += char(c | 0x20);
    }
    if (scheme == "mailto") return colon + 1 < url.size();
    return (scheme == "http" || scheme == "https") && url.substr(colon + 1, 2) == "//" && colon + 3 < url.size();
}
} // namespace

std::string safeUrl(std::string_view url) {
    if (!schemeAllowed(url)) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        // A space becomes %20. Existing percent signs and bytes above 0x7F pass unchanged, so
        // escapes already present are not encoded twice.
        if (c <= 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool SystemUrlOpener::open(const std::string& url) {
    std::string safe = safeUrl(url);
    if (safe.empty()) {
        Log::warn("url: refused to open \"" + url + "\" (only http, https and mailto addresses)");
        return false;
    }
    if (SDL_OpenURL(safe.c_str()) != 0) {
        Log::warn("url: the system could not open " + safe + " (" + SDL_GetError() + ")");
        return false;
    }
    return true;
}

bool RecordingUrlOpener::open(const std::string& url) {
    m_opened.push_back(url);
    if (m_log) Log::info("url: would open " + url);
    return true;
}

} // namespace sd
