#ifdef __EMSCRIPTEN__
#include "engine/platform/http_client.hpp"

#include <emscripten/fetch.h>

#include <cstring>

namespace sd {

// Synchronous fetches are allowed on worker threads only, which is where the services call.
HttpResponse httpRequest(const HttpRequest& request) {
    HttpResponse r;
    if (request.cancel && request.cancel->load()) {
        r.error = "cancelled";
        return r;
    }
    std::vector<std::string> parts; // name, value, name, value...
    for (const auto& line : request.headers) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (value.empty()) continue; // "Expect:" and the like only switch a curl habit off
        parts.push_back(line.substr(0, colon));
        parts.push_back(value);
    }
    std::vector<const char*> headers;
    for (const auto& p : parts) headers.push_back(p.c_str());
    headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = unsigned(request.timeoutMs);
    attr.requestHeaders = headers.data();
    if (!request.body.empty()) {
        attr.requestData = request.body.data();
        attr.requestDataSize = request.body.size();
    }
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch) {
        r.error = "the HTTP client could not start";
        return r;
    }
    r.status = fetch->status;
    if (fetch->status == 0) {
        // The browser tells a time-out and a refused or blocked request apart only by the clock.
        r.error = "no answer (network error or no answer within " + std::to_string(request.timeoutMs) + " ms)";
    } else if (request.maxBodyBytes && fetch->numBytes > request.maxBodyBytes) {
        r.tooLarge = true;
        r.status = 0;
        r.error = "the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else {
        r.transferred = true;
        if (request.keepBody && fetch->data) r.body.assign(fetch->data, size_t(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    return r;
}

} // namespace sd
#endif
