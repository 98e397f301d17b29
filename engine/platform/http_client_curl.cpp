/*
 * Carries out one blocking HTTP exchange through libcurl and reports the outcome in an
 * HttpResponse. httpRequest resets the calling thread's kept handle, sets the options anew, runs
 * the transfer and sorts the result into success, too large, timed out or another error. During
 * the transfer libcurl calls onBody and onProgress with a shared Transfer, through which they
 * collect the body, enforce the size bound and watch the cancel flag.
 */
#ifndef __EMSCRIPTEN__
#include "engine/platform/http_client.hpp"

#include "engine/platform/curl_library.hpp"

#include <algorithm>
#include <memory>

namespace sd {

namespace {

struct Transfer {
    std::string* body;
    const HttpRequest* request;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->request->keepBody) return n;
    // With a bound of 100 and 90 bytes held, a chunk of 10 fits and one of 11 is refused whole.
    if (t->request->maxBodyBytes && t->body->size() + n > t->request->maxBodyBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->body->append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<Transfer*>(user)->request->cancel;
    return cancel && cancel->load() ? 1 : 0; // non-zero aborts
}

// One handle per thread, kept between requests so a service's connection is reused.
struct Handle {
    const CurlLibrary* api = nullptr;
    CURL* curl = nullptr;
    ~Handle() {
        if (curl) api->easyCleanup(curl);
    }
};

} // namespace

HttpResponse httpRequest(const HttpRequest& request) {
    HttpResponse r;
    const CurlLibrary* api = curlLibrary();
    if (!api) {
        r.error = "no HTTP client";
        return r;
    }
    thread_local Handle handle;
    // A failed start leaves curl null, so this thread's next request tries again.
    if (!handle.curl) {
        handle.api = api;
        handle.curl = api->easyInit();
    }
    CURL* h = handle.curl;
    if (!h) {
        r.error = "the HTTP client could not start";
        return r;
    }
    const CurlLibrary& c = *api;
    // Clears the previous request's options but keeps open connections for reuse.
    c.easyReset(h);
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer{&r.body, &request};
    curl_slist* headers = nullptr;
    for (const auto& line : request.headers) headers = c.slistAppend(headers, line.c_str());

    c.easySetopt(h, CURLOPT_URL, request.url.c_str());
    c.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (request.maxRedirects > 0) {
        c.easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        c.easySetopt(h, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    }
    if (request.method == "POST") {
        c.easySetopt(h, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the body must stay unchanged until the
        // transfer ends; the explicit size lets it contain zero bytes.
        c.easySetopt(h, CURLOPT_POSTFIELDS, request.body.data());
        c.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    // Stops libcurl from using signals for timeouts, which suit a threaded process badly.
    c.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    c.easySetopt(h, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    // A total limit of 2000 ms with a connect limit of 3000 gives 2000 for both.
    c.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(request.timeoutMs, request.connectTimeoutMs)));
    c.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (headers) c.easySetopt(h, CURLOPT_HTTPHEADER, headers);
    if (request.keepBody) c.easySetopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (!request.userAgent.empty()) c.easySetopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    c.easySetopt(h, CURLOPT_ERRORBUFFER, errorText);
    c.easySetopt(h, CURLOPT_WRITEFUNCTION, onBody);
    c.easySetopt(h, CURLOPT_WRITEDATA, &transfer);
    c.easySetopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    c.easySetopt(h, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks are off by default; without this the cancel flag would not be read.
    c.easySetopt(h, CURLOPT_NOPROGRESS, 0L);

    CURLcode code = c.easyPerform(h);
    // A refused chunk surfaces as a write error, so tooLarge is tested before the other codes. On
    // failure status stays 0 and r.body may hold the part already received.
    if (code == CURLE_OK) {
        r.transferred = true;
        c.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
    } else if (transfer.tooLarge) {
        r.tooLarge = true;
        r.error = "the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.timedOut = true;
        r.error = "no answer within " + std::to_string(request.timeoutMs) + " ms";
    } else {
        r.error = errorText[0] ? errorText : c.easyStrerror(code);
    }
    // The buffer and the lists live on this stack; the kept handle must not point at them.
    c.easySetopt(h, CURLOPT_ERRORBUFFER, nullptr);
    // Detached first, because the list is freed next while the handle lives on.
    c.easySetopt(h, CURLOPT_HTTPHEADER, nullptr);
    if (headers) c.slistFreeAll(headers);
    return r;
}

} // namespace sd
#endif
