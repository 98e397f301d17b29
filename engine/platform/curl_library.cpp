/*
 * Hands out one table of libcurl functions bound at run time, so nothing here needs the library at
 * link time. curlLibrary() gives the shared library object a binding callback and returns the
 * table when loading succeeds, otherwise null, which callers must check.
 */
#ifndef __EMSCRIPTEN__ // the browser build speaks HTTP through fetch (http_client_fetch.cpp)
#include "engine/platform/curl_library.hpp"

#include "engine/core/shared_library.hpp"

const CurlLibrary* curlLibrary() {
    static sd::SharedLibrary library("the game plays offline", {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"});
    static CurlLibrary api;
    bool ok = library.load([](sd::SharedLibrary& l) {
        decltype(&::curl_global_init) globalInit = nullptr;
        // The && chain stops at the first missing symbol, so global setup runs only once every
        // pointer is filled in.
        bool bound = l.bind(globalInit, "curl_global_init") && l.bind(api.easyInit, "curl_easy_init") &&
                     l.bind(api.easySetopt, "curl_easy_setopt") && l.bind(api.easyPerform, "curl_easy_perform") &&
                     l.bind(api.easyGetinfo, "curl_easy_getinfo") && l.bind(api.easyReset, "curl_easy_reset") &&
                     l.bind(api.easyCleanup, "curl_easy_cleanup") && l.bind(api.easyStrerror, "curl_easy_strerror") &&
                     l.bind(api.slistAppend, "curl_slist_append") && l.bind(api.slistFreeAll, "curl_slist_free_all");
        // Never cleaned up: other threads may still be between requests when the process ends.
        return bound && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return ok ? &api : nullptr;
}
#endif
