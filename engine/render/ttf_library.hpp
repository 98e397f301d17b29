#pragma once
// The SDL_ttf functions the text renderer calls, bound when the fonts are first opened (on the
// fonts' own thread) rather than loaded with the program: SDL_ttf brings the font rasteriser,
// the text shaper and their libraries, which the loader would otherwise map before main().
#include <SDL_ttf.h>

namespace sd {

struct TtfLibrary {
    decltype(&::TTF_Init) init = nullptr;
    decltype(&::TTF_Quit) quit = nullptr;
    decltype(&::TTF_OpenFontRW) openFontRw = nullptr;
    decltype(&::TTF_CloseFont) closeFont = nullptr;
    decltype(&::TTF_SetFontHinting) setFontHinting = nullptr;
    decltype(&::TTF_SetFontSize) setFontSize = nullptr;
    decltype(&::TTF_SetFontWrappedAlign) setFontWrappedAlign = nullptr;
    decltype(&::TTF_SizeUTF8) sizeUtf8 = nullptr;
    decltype(&::TTF_RenderUTF8_Blended) renderBlended = nullptr;
    decltype(&::TTF_RenderUTF8_Blended_Wrapped) renderBlendedWrapped = nullptr;
};

// Null (after one warning line) when the library or one of its functions cannot be had.
const TtfLibrary* ttfLibrary();

} // namespace sd
