/*
 * Opens the first library that dlopen accepts from an ordered list of names and looks up its
 * functions by symbol name, with each failed open or lookup ending in a warning that carries the
 * purpose text.
 */
#include "engine/core/shared_library.hpp"

#include "engine/core/log.hpp"

#include <dlfcn.h>

namespace sd {

SharedLibrary::SharedLibrary(std::string purpose, std::vector<std::string> names)
    : m_purpose(std::move(purpose)), m_names(std::move(names)) {}

bool SharedLibrary::openFirst() {
    std::string errors;
    for (const std::string& name : m_names) {
        // Local binding: nothing else in the process should resolve its symbols through it.
        m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle) {
            m_opened = name;
            return true;
        }
        // Read right after the failed dlopen, because the next attempt would replace the message.
        const char* why = dlerror();
        if (!errors.empty()) errors += "; ";
        errors += why ? why : name;
    }
    // With no names the loop never runs, and front() on an empty vector would be undefined.
    Log::warn("cannot load " + (m_names.empty() ? std::string("a library") : m_names.front()) + " (" + errors +
              "); " + m_purpose);
    return false;
}

void* SharedLibrary::find(const char* symbol) {
    if (!m_handle) return nullptr;
    dlerror();
    void* at = dlsym(m_handle, symbol);
    if (!at) Log::warn(m_opened + " has no " + symbol + "; " + m_purpose);
    return at;
}

} // namespace sd
