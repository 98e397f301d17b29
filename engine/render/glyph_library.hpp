#pragma once
// The FreeType and HarfBuzz functions the glyph-run texts call (see glyph_lines.hpp). SDL_ttf
// maps both libraries when the fonts open, so binding them here maps nothing new. The browser
// build has no shaper: there, every text takes SDL_ttf's whole-string path.
#ifndef __EMSCRIPTEN__
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace sd {

struct GlyphLibrary {
    decltype(&::FT_Init_FreeType) initFreeType = nullptr;
    decltype(&::FT_Done_FreeType) doneFreeType = nullptr;
    decltype(&::FT_Open_Face) openFace = nullptr;
    decltype(&::FT_Done_Face) doneFace = nullptr;
    decltype(&::FT_Set_Charmap) setCharmap = nullptr;
    decltype(&::FT_Set_Char_Size) setCharSize = nullptr;
    decltype(&::FT_Load_Glyph) loadGlyph = nullptr;
    decltype(&::FT_Render_Glyph) renderGlyph = nullptr;
    decltype(&::FT_MulFix) mulFix = nullptr;
    decltype(&::hb_ft_font_create) ftFontCreate = nullptr;
    decltype(&::hb_ft_font_set_load_flags) ftFontSetLoadFlags = nullptr;
    decltype(&::hb_ft_font_changed) ftFontChanged = nullptr;
    decltype(&::hb_font_destroy) fontDestroy = nullptr;
    decltype(&::hb_buffer_create) bufferCreate = nullptr;
    decltype(&::hb_buffer_destroy) bufferDestroy = nullptr;
    decltype(&::hb_buffer_clear_contents) bufferClear = nullptr;
    decltype(&::hb_buffer_set_direction) bufferSetDirection = nullptr;
    decltype(&::hb_buffer_set_script) bufferSetScript = nullptr;
    decltype(&::hb_buffer_add_utf8) bufferAddUtf8 = nullptr;
    decltype(&::hb_buffer_get_glyph_infos) bufferGlyphInfos = nullptr;
    decltype(&::hb_buffer_get_glyph_positions) bufferGlyphPositions = nullptr;
    decltype(&::hb_shape) shape = nullptr;
};

// Null (after one warning line) when either library or one of its functions cannot be had.
const GlyphLibrary* glyphLibrary();

} // namespace sd
#endif
