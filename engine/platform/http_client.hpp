#pragma once
// httpRequest: one blocking HTTP exchange, for the services' own threads. The desktop build
// speaks through libcurl (opened on first use), the browser build through the page's fetch, so
// the settings fetch and the analytics upload keep one set of rules on both.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace sd {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    int timeoutMs = 5000;
    int connectTimeoutMs = 3000;
    int maxRedirects = 0;
    size_t maxBodyBytes = 0;               // 0: no bound; past it the transfer is abandoned
    bool keepBody = true;                  // false: the answer's body is read and dropped
    const std::atomic<bool>* cancel = nullptr; // set: abandon the transfer at the next chance
    std::string userAgent;
};

struct HttpResponse {
    bool transferred = false; // a complete HTTP answer arrived (any status)
    long status = 0;
    std::string body;
    bool tooLarge = false;
    bool timedOut = false;
    std::string error; // why nothing complete arrived
};

HttpResponse httpRequest(const HttpRequest& request);

} // namespace sd
