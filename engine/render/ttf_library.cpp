/*
 * Hands out a table of SDL_ttf function pointers, taken from the linked functions in the browser
 * build and looked up by name in a shared library elsewhere. The table is static, so the pointer
 * stays valid after the call.
 */
#include "engine/render/ttf_library.hpp"

#include "engine/core/shared_library.hpp"

namespace sd {

#ifdef __EMSCRIPTEN__
// The browser build links SDL_ttf into the program; there is nothing to open.
const TtfLibrary* ttfLibrary() {
    // Matched to the struct's fields by position, so the order here must follow theirs.
    static const TtfLibrary api{&::TTF_Init, &::TTF_Quit, &::TTF_OpenFontRW, &::TTF_CloseFont,
                                &::TTF_SetFontHinting, &::TTF_SetFontSize, &::TTF_SetFontWrappedAlign,
                                &::TTF_SizeUTF8, &::TTF_RenderUTF8_Blended, &::TTF_RenderUTF8_Blended_Wrapped};
    return &api;
}
#else
const TtfLibrary* ttfLibrary() {
    static SharedLibrary library("texts draw nothing", {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"});
    static TtfLibrary api;
    // Binding stops at the first name that fails and leaves the later pointers null, so a failed
    // load returns null instead of the table.
    bool ok = library.load([](SharedLibrary& l) {
        return l.bind(api.init, "TTF_Init") && l.bind(api.quit, "TTF_Quit") && l.bind(api.openFontRw, "TTF_OpenFontRW") &&
               l.bind(api.closeFont, "TTF_CloseFont") && l.bind(api.setFontHinting, "TTF_SetFontHinting") &&
               l.bind(api.setFontSize, "TTF_SetFontSize") &&
               l.bind(api.setFontWrappedAlign, "TTF_SetFontWrappedAlign") && l.bind(api.sizeUtf8, "TTF_SizeUTF8") &&
               l.bind(api.renderBlended, "TTF_RenderUTF8_Blended") &&
               l.bind(api.renderBlendedWrapped, "TTF_RenderUTF8_Blended_Wrapped");
    });
    return ok ? &api : nullptr;
}
#endif

} // namespace sd
