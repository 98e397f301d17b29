#pragma once
// SharedLibrary: a library opened when it is first needed instead of by the loader at start-up.
// The mixer, the image codecs and the HTTP client bring some sixty libraries with them; mapping
// and relocating those before the first frame cost more than the rest of start-up together.
// A library is opened at most once and never closed (bound functions stay valid for the
// process); when it or one of its functions is missing, one warning line says so and the caller
// falls back (silence, no network, no screenshot).
#include <mutex>
#include <string>
#include <vector>

namespace sd {

class SharedLibrary {
public:
    // `purpose` names what the game loses without it, for the diagnostic line; the names are
    // tried in order (the versioned file name first, then the development link).
    SharedLibrary(std::string purpose, std::vector<std::string> names);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library and runs `bind` once, from whichever thread asks first; later calls
    // return the first call's answer. `bind` returns false when a function is missing.
    template <class Bind> bool load(Bind&& bind) {
        std::call_once(m_once, [&] { m_ready = openFirst() && bind(*this); });
        return m_ready;
    }

    // Points `fn` at the library's function of that name; false, with a warning, when absent.
    template <class Fn> bool bind(Fn*& fn, const char* symbol) {
        fn = reinterpret_cast<Fn*>(find(symbol));
        return fn != nullptr;
    }

    const std::string& openedName() const { return m_opened; }

private:
    bool openFirst();
    void* find(const char* symbol);

    std::string m_purpose;
    std::vector<std::string> m_names;
    std::string m_opened;
    void* m_handle = nullptr;
    std::once_flag m_once;
    bool m_ready = false;
};

} // namespace sd
