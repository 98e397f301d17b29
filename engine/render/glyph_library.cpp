/*
 * Looks up FreeType and HarfBuzz functions by name at run time and keeps their addresses in one
 * table for the whole process. FreeType is bound first, and HarfBuzz is tried only if that
 * succeeded. The table is handed out complete or not at all, so a single null test covers its
 * entries.
 */
#include "engine/render/glyph_library.hpp"

#ifndef __EMSCRIPTEN__
#include "engine/core/shared_library.hpp"

namespace sd {

const GlyphLibrary* glyphLibrary() {
    static SharedLibrary freetype("texts are drawn whole", {"libfreetype.so.6", "libfreetype.so"});
    static SharedLibrary harfbuzz("texts are drawn whole", {"libharfbuzz.so.0", "libharfbuzz.so"});
    // Being static, the table is reached by the lambdas below without a capture, and its address
    // stays good after the call returns.
    static GlyphLibrary api;
    bool ok = freetype.load([](SharedLibrary& l) {
        return l.bind(api.initFreeType, "FT_Init_FreeType") && l.bind(api.doneFreeType, "FT_Done_FreeType") &&
               l.bind(api.openFace, "FT_Open_Face") && l.bind(api.doneFace, "FT_Done_Face") &&
               l.bind(api.setCharmap, "FT_Set_Charmap") && l.bind(api.setCharSize, "FT_Set_Char_Size") &&
               l.bind(api.loadGlyph, "FT_Load_Glyph") && l.bind(api.renderGlyph, "FT_Render_Glyph") &&
               l.bind(api.mulFix, "FT_MulFix");
    });
    ok = ok && harfbuzz.load([](SharedLibrary& l) {
        return l.bind(api.ftFontCreate, "hb_ft_font_create") && l.bind(api.ftFontSetLoadFlags, "hb_ft_font_set_load_flags") &&
               l.bind(api.ftFontChanged, "hb_ft_font_changed") && l.bind(api.fontDestroy, "hb_font_destroy") &&
               l.bind(api.bufferCreate, "hb_buffer_create") && l.bind(api.bufferDestroy, "hb_buffer_destroy") &&
               l.bind(api.bufferClear, "hb_buffer_clear_contents") &&
               l.bind(api.bufferSetDirection, "hb_buffer_set_direction") &&
               l.bind(api.bufferSetScript, "hb_buffer_set_script") && l.bind(api.bufferAddUtf8, "hb_buffer_add_utf8") &&
               l.bind(api.bufferGlyphInfos, "hb_buffer_get_glyph_infos") &&
               l.bind(api.bufferGlyphPositions, "hb_buffer_get_glyph_positions") && l.bind(api.shape, "hb_shape");
    });
    // A bind that fails ends its chain and can leave the table partly filled, which is why the
    // result hangs on ok.
    return ok ? &api : nullptr;
}

} // namespace sd
#endif
