#include "engine/platform/storage_sync.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sd {

void persistStorage() {
#ifdef __EMSCRIPTEN__
    // The file system lives on the page's main thread; a writer thread's request goes there.
    MAIN_THREAD_ASYNC_EM_ASM(if (Module.persistStorage) Module.persistStorage(););
#endif
}

} // namespace sd
