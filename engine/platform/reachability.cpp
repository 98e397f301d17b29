#include "engine/platform/reachability.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sd {

bool deviceOnline() {
#ifdef __EMSCRIPTEN__
    // Workers have navigator.onLine too, so any thread may ask.
    return EM_ASM_INT(return (typeof navigator === 'undefined' || navigator.onLine) ? 1 : 0;) != 0;
#else
    return true;
#endif
}

} // namespace sd
