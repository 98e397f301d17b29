#pragma once
// The libcurl functions the settings fetch and the analytics upload call, bound on the first
// request (on a service's own thread), so the HTTP client and its TLS stack stay out of start-up.
#include <curl/curl.h>

struct CurlLibrary {
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// Opened and globally initialised once, from whichever thread asks first; null (after one
// warning line) when the library cannot be had, and the services work offline.
const CurlLibrary* curlLibrary();
