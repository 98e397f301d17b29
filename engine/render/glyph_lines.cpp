/*
 * Turns a string into placed glyph images, then into a coverage plane and, if wanted, an outline
 * plane. A successful layout() sets the current line, which the drawing calls read, so it has to
 * come before them. Shaping gives glyph indices and pen positions; each index leads to an image
 * kept in a map, rendered on first use. Lines and remembered layouts point straight into that map,
 * whose entries go away only in sweep(). In the browser build the class is a stub whose layout()
 * fails, while dilateCoverage() exists in both builds.
 */
#include "engine/render/glyph_lines.hpp"

#include "engine/core/log.hpp"
#include "engine/render/glyph_library.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sd {

// Works in two passes: first the row maxima for each half-width from 0 to radius, one plane per
// half-width, then for each output row the maximum over the rows the disc touches, each taken from
// the plane that fits the disc's width there. The planes take (radius + 1) times the padded image
// in memory.
void dilateCoverage(const uint8_t* src, size_t srcStride, int w0, int h0, int radius, uint8_t* dst, size_t dstStride) {
    const int w = w0 + 2 * radius, h = h0 + 2 * radius;
    // Rows padded by one zero on each side, so the running maximum needs no edge cases.
    const size_t stride = size_t(w) + 2, plane = stride * size_t(h);
    // spread[k]: the coverage's maximum over k pixels either side along the row.
    std::vector<uint8_t> spread((size_t(radius) + 1) * plane, 0);
    // The source lands radius pixels in from the left and top, plus the one padding column, so ink
    // at the edge has room to grow.
    for (int y = 0; y < h0; ++y)
        std::memcpy(spread.data() + size_t(y + radius) * stride + 1 + size_t(radius), src + size_t(y) * srcStride, size_t(w0));
    // Each plane widens the one before by a pixel on both sides, so plane k costs three reads a
    // pixel however large k is. At x = 0 and x = w - 1 the reads fall on the padding, which is not
    // written and stays zero.
    for (int k = 1; k <= radius; ++k) {
        const uint8_t* prev = spread.data() + size_t(k - 1) * plane;
        uint8_t* next = spread.data() + size_t(k) * plane;
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = prev + size_t(y) * stride + 1;
            uint8_t* q = next + size_t(y) * stride + 1;
            for (int x = 0; x < w; ++x) q[x] = std::max(std::max(p[x - 1], p[x]), p[x + 1]);
        }
    }
    // Half-width of the disc at each row offset. Radius 2 gives sqrt(6.25 - dy * dy), cut to 2, 2
    // and 1 for dy of 0, 1 and 2. The middle row gives radius + 0.5, cut to radius, so the value
    // is a valid plane index.
    std::vector<int> half(size_t(2 * radius + 1));
    for (int dy = -radius; dy <= radius; ++dy)
        half[size_t(dy + radius)] = int(std::sqrt((float(radius) + 0.5f) * (float(radius) + 0.5f) - float(dy * dy)));
    for (int y = 0; y < h; ++y) {
        uint8_t* acc = dst + size_t(y) * dstStride;
        std::fill(acc, acc + w, uint8_t(0));
        for (int dy = -radius; dy <= radius; ++dy) {
            int sy = y + dy;
            if (sy < 0 || sy >= h) continue;
            const uint8_t* row = spread.data() + size_t(half[size_t(dy + radius)]) * plane + size_t(sy) * stride + 1;
            for (int x = 0; x < w; ++x) acc[x] = std::max(acc[x], row[x]);
        }
    }
}

#ifdef __EMSCRIPTEN__

// Complete though empty, because destroying the unique_ptr members needs the full type.
struct GlyphLines::Face {};
// The readers belong to this call even when nothing is opened, so they are closed here too.
std::unique_ptr<GlyphLines> GlyphLines::open(SDL_RWops* regular, SDL_RWops* bold) {
    if (regular) SDL_RWclose(regular);
    if (bold) SDL_RWclose(bold);
    return nullptr;
}
GlyphLines::~GlyphLines() = default;
bool GlyphLines::layout(bool, int, const char*, uint64_t) { return false; }
bool GlyphLines::coverage(uint8_t, uint8_t*, size_t, int, int) const { return false; }
void GlyphLines::outline(int, uint8_t*, size_t, uint64_t, int, int) {}
void GlyphLines::placements(std::vector<Placement>& out) const { out.clear(); }
void GlyphLines::sweep(uint64_t, uint64_t) {}

#else

namespace {
// As the glyph renderer rounds 26.6 values to whole pixels.
inline int floor26(long v) { return int((v & -64) / 64); }
// The mask in floor26 rounds toward minus infinity where a plain division would round toward zero:
// -1 gives -1, not 0. Adding 63 first turns that into rounding up, so 64 gives 1 and 65 gives 2.
inline int ceil26(long v) { return floor26(v + 63); }

// FreeType's read callback. A count of 0 asks only for a seek, and a nonzero result would then
// mean an error; otherwise the result is the number of bytes read.
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* rw = static_cast<SDL_RWops*>(stream->descriptor.pointer);
    SDL_RWseek(rw, Sint64(offset), RW_SEEK_SET);
    if (count == 0) return 0;
    return static_cast<unsigned long>(SDL_RWread(rw, buffer, 1, count));
}

// Shared by the shaper and the glyph loads, so that advances are measured with the same hinting as
// the images they space.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
} // namespace

// FreeType keeps a pointer to the stream record for as long as the face is open, so a Face lives
// on the heap and must not be copied or moved; only the pointer to it changes hands. A size of 0
// means that no size is set.
struct GlyphLines::Face {
    SDL_RWops* reader = nullptr;
    FT_StreamRec stream{};
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    int size = 0;
    int ascent = 0, height = 0;
};

std::unique_ptr<GlyphLines> GlyphLines::open(SDL_RWops* regular, SDL_RWops* bold) {
    SDL_RWops* readers[2] = {regular, bold};
    const GlyphLibrary* api = glyphLibrary();
    std::unique_ptr<GlyphLines> lines(new GlyphLines());
    FT_Library library = nullptr;
    // FreeType is started last, so a failure here leaves nothing of it to shut down. No Face holds
    // the readers yet, hence the closing by hand.
    if (!api || !regular || !bold || api->initFreeType(&library) != 0) {
        for (SDL_RWops* rw : readers)
            if (rw) SDL_RWclose(rw);
        return nullptr;
    }
    lines->m_library = library;
    for (int weight = 0; weight < 2; ++weight) {
        auto face = std::make_unique<Face>();
        face->reader = readers[weight];
        face->stream.read = readStream;
        face->stream.descriptor.pointer = face->reader;
        face->stream.size = static_cast<unsigned long>(SDL_RWsize(face->reader));
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &face->stream;
        FT_Face ft = nullptr;
        if (api->openFace(library, &args, 0, &ft) != 0 || !ft) {
            Log::warn("texts are drawn whole: the font does not open for glyph runs");
            lines->m_faces[weight] = std::move(face);
            return nullptr;
        }
        face->face = ft;
        // The glyph renderer's choice of character map: the full Unicode one, else the basic one.
        FT_CharMap found = nullptr;
        for (int i = 0; i < ft->num_charmaps && !found; ++i)
            if (ft->charmaps[i]->platform_id == 3 && ft->charmaps[i]->encoding_id == 10) found = ft->charmaps[i];
        // Takes the first acceptable map in the font's own order. If none is found, the face keeps
        // the map it had after opening.
        for (int i = 0; i < ft->num_charmaps && !found; ++i) {
            const FT_CharMap c = ft->charmaps[i];
            if ((c->platform_id == 3 && (c->encoding_id == 1 || c->encoding_id == 0)) ||
                (c->platform_id == 2 && c->encoding_id == 1) || c->platform_id == 0)
                found = c;
        }
        if (found) api->setCharmap(ft, found);
        // With no destroy callback the shaper does not own the FreeType face, which therefore has
        // to outlive it.
        face->shaper = api->ftFontCreate(ft, nullptr);
        lines->m_faces[weight] = std::move(face);
        if (!lines->m_faces[weight]->shaper) return nullptr;
        api->ftFontSetLoadFlags(lines->m_faces[weight]->shaper, kLoadFlags);
    }
    lines->m_buffer = api->bufferCreate();
    if (!lines->m_buffer) return nullptr;
    return lines;
}

// The order matters: the shaper uses the face, the face reads through the reader, and closing the
// library would also destroy faces still open. The null tests let a partly opened object be
// destroyed as well.
GlyphLines::~GlyphLines() {
    const GlyphLibrary* api = glyphLibrary();
    if (!api) return;
    if (m_buffer) api->bufferDestroy(static_cast<hb_buffer_t*>(m_buffer));
    for (auto& face : m_faces) {
        if (!face) continue;
        if (face->shaper) api->fontDestroy(face->shaper);
        if (face->face) api->doneFace(face->face);
        if (face->reader) SDL_RWclose(face->reader);
    }
    if (m_library) api->doneFreeType(static_cast<FT_Library>(m_library));
}

bool GlyphLines::useSize(Face& face, int pixelSize) {
    if (face.size == pixelSize) return true;
    const GlyphLibrary* api = glyphLibrary();
    // Cleared before the attempt, so after a failure the next call tries again instead of trusting
    // a half-changed face.
    face.size = 0;
    // With both resolutions 0 FreeType assumes 72 dpi, where a point is a pixel: size 20 is passed
    // as 1280 in 26.6 units.
    if (api->setCharSize(face.face, 0, FT_F26Dot6(pixelSize) * 64, 0, 0) != 0) return false;
    // HarfBuzz keeps its own copy of the scale; without this call it would go on giving advances
    // for the previous size.
    api->ftFontChanged(face.shaper);
    const FT_Fixed scale = face.face->size->metrics.y_scale;
    face.ascent = ceil26(api->mulFix(face.face->ascender, scale));
    // The span is scaled and rounded up once, not as two rounded parts, which could add up to a
    // pixel more.
    face.height = ceil26(api->mulFix(face.face->ascender - face.face->descender, scale));
    face.size = pixelSize;
    return true;
}

// Expects useSize() to have succeeded, as the key holds face.size: weight in the top bit, size
// above the low 32 bits, glyph index in them. The map does not move its entries when it grows, so
// the pointer returned lasts until the entry is swept.
GlyphLines::Glyph* GlyphLines::glyph(Face& face, bool bold, unsigned index, uint64_t frame) {
    const uint64_t key = uint64_t(bold) << 63 | uint64_t(uint32_t(face.size)) << 32 | index;
    auto [it, fresh] = m_glyphs.try_emplace(key);
    Glyph& g = it->second;
    g.lastUsed = frame;
    // A glyph that failed stays in the map with ok false, so it is not loaded again for each text
    // that contains it.
    if (!fresh) return g.ok ? &g : nullptr;
    const GlyphLibrary* api = glyphLibrary();
    if (api->loadGlyph(face.face, index, kLoadFlags | FT_LOAD_COLOR) != 0) return nullptr;
    FT_GlyphSlot slot = face.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr; // bitmap strikes: drawn whole
    // The box is read before rendering and the ink's offsets after it. They are kept apart because
    // the box sizes the line while the ink says where pixels go.
    g.boxLeft = slot->bitmap_left;
    g.boxTop = slot->bitmap_top;
    g.boxRows = int(slot->bitmap.rows);
    g.boxWidth = int(slot->bitmap.width);
    if (g.boxLeft == 0 && g.boxTop == 0 && g.boxRows == 0 && g.boxWidth == 0) {
        // No ink (a space): the renderer sizes the line from the outline's metrics instead.
        const FT_Glyph_Metrics& m = slot->metrics;
        const int minx = floor26(m.horiBearingX), maxx = ceil26(m.horiBearingX + m.width);
        const int maxy = floor26(m.horiBearingY), miny = maxy - ceil26(m.height);
        g.boxLeft = minx;
        g.boxTop = maxy;
        g.boxRows = maxy - miny;
        g.boxWidth = maxx - minx;
    }
    if (api->renderGlyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.rows > 0 && bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bitmap.width);
    // Zero width forces zero rows, so later code can tell a blank glyph by its rows alone.
    g.rows = g.width == 0 ? 0 : int(bitmap.rows);
    g.ink.resize(size_t(g.width) * size_t(g.rows));
    // Copied row by row since FreeType's rows may be padded, while the kept ink is packed.
    for (int y = 0; y < g.rows; ++y)
        std::memcpy(g.ink.data() + size_t(y) * size_t(g.width), bitmap.buffer + ptrdiff_t(y) * bitmap.pitch, size_t(g.width));
    g.ok = true;
    ++m_rendered;
    return &g;
}

bool GlyphLines::layout(bool bold, int pixelSize, const char* text, uint64_t frame) {
    // While the loop looks for the same text, slot settles on the entry to overwrite, an unused
    // one or one with an older frame.
    Laid* slot = &m_laid[0];
    for (Laid& laid : m_laid) {
        if (laid.valid && laid.pixelSize == pixelSize && laid.bold == bold && laid.text == text) {
            laid.frame = frame;
            m_line = laid.line;
            // The glyphs are marked as used on this path too; otherwise a text that keeps being
            // found here would lose its images to a sweep.
            for (Placed& p : m_line) p.glyph->lastUsed = frame;
            m_width = laid.width;
            m_height = laid.height;
            return true;
        }
        if (!laid.valid || laid.frame < slot->frame) slot = &laid;
    }
    m_line.clear();
    m_width = m_height = 0;
    Face* face = m_faces[bold ? 1 : 0].get();
    if (!face || pixelSize < 1 || !useSize(*face, pixelSize)) return false;
    const GlyphLibrary* api = glyphLibrary();
    auto* buffer = static_cast<hb_buffer_t*>(m_buffer);
    // Shaped as the glyph renderer shapes: left to right, script unset, the whole string.
    api->bufferClear(buffer);
    api->bufferSetDirection(buffer, HB_DIRECTION_LTR);
    api->bufferSetScript(buffer, HB_SCRIPT_UNKNOWN);
    api->bufferAddUtf8(buffer, text, -1, 0, -1);
    api->shape(face->shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = api->bufferGlyphInfos(buffer, &count);
    const hb_glyph_position_t* pos = api->bufferGlyphPositions(buffer, &count);
    long x = 0, y = 0;
    int minx = 0, maxx = 0, miny = 0, maxy = face->height;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index and no longer a character.
        Glyph* g = glyph(*face, bold, info[i].codepoint, frame);
        if (!g) {
            m_line.clear();
            return false;
        }
        // The pen stays in 26.6 units and is rounded only per glyph, so fractions do not pile up.
        // Font offsets point up and image rows run down, hence the subtraction; the ascent puts
        // the baseline below the top edge.
        const long px = x + pos[i].x_offset, py = y + long(face->ascent) * 64 - pos[i].y_offset;
        x += pos[i].x_advance;
        y += pos[i].y_advance;
        const int bx = floor26(px) + g->boxLeft, by = floor26(py) - g->boxTop;
        minx = std::min(minx, bx);
        maxx = std::max(maxx, bx + g->boxWidth);
        miny = std::min(miny, by);
        maxy = std::max(maxy, by + g->boxRows);
        const uint64_t id = uint64_t(bold) << 63 | uint64_t(uint32_t(pixelSize)) << 32 | info[i].codepoint;
        m_line.push_back({g, id, floor26(px) + g->left, floor26(py) - g->top});
    }
    // Lets a trailing space count, since the pen moves past it without any ink.
    maxx = std::max(maxx, floor26(x));
    // A box that starts left of or above the origin shifts the whole line. With minx -2 and maxx
    // 50 each glyph moves right by 2 and the width is 52.
    const int xstart = minx < 0 ? -minx : 0, ystart = miny < 0 ? -miny : 0;
    for (Placed& p : m_line) {
        p.x += xstart;
        p.y += ystart;
    }
    m_width = maxx - minx;
    m_height = maxy - miny;
    // Empty text ends here, with no glyphs and a width of 0.
    if (m_width <= 0) {
        m_line.clear();
        m_width = m_height = 0;
        return false;
    }
    // Any ink outside the line's box would be clipped by the renderer: left to it.
    for (const Placed& p : m_line)
        if (p.glyph->rows > 0 && (p.x < 0 || p.y < 0 || p.x + p.glyph->width > m_width || p.y + p.glyph->rows > m_height)) {
            m_line.clear();
            m_width = m_height = 0;
            return false;
        }
    // Only complete layouts are remembered; a text that failed is shaped again on the next call.
    slot->text.assign(text);
    slot->pixelSize = pixelSize;
    slot->bold = bold;
    slot->line = m_line;
    slot->width = m_width;
    slot->height = m_height;
    slot->frame = frame;
    slot->valid = true;
    return true;
}

void GlyphLines::placements(std::vector<Placement>& out) const {
    out.clear();
    for (const Placed& p : m_line) out.push_back({p.id, p.x, p.y, p.glyph->width, p.glyph->rows});
}

bool GlyphLines::coverage(uint8_t alpha, uint8_t* plane, size_t stride, int x0, int x1) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_width);
    if (x1 <= x0) return true;
    for (int y = 0; y < m_height; ++y) std::memset(plane + size_t(y) * stride + size_t(x0), 0, size_t(x1 - x0));
    bool apart = true;
    for (const Placed& p : m_line) {
        const Glyph& g = *p.glyph;
        // The wanted columns in the glyph's own coordinates: a glyph 12 wide at x 30, with x0 at
        // 36 and x1 at 100, gives 6 to 12. Rows need no clipping because layout() refuses lines
        // with ink outside the box.
        const int from = std::max(0, x0 - p.x), to = std::min(g.width, x1 - p.x);
        if (to <= from) continue;
        for (int y = 0; y < g.rows; ++y) {
            const uint8_t* src = g.ink.data() + size_t(y) * size_t(g.width);
            uint8_t* dst = plane + size_t(p.y + y) * stride + size_t(p.x);
            for (int x = from; x < to; ++x) {
                uint32_t c = src[x];
                if (c == 0) continue;
                if (alpha != 255) {
                    c *= alpha;
                    // Exact without a division: 255 * 128 is 32640, and (32640 + 1 + 127) >> 8 is
                    // 128.
                    c = (c + 1 + (c >> 8)) >> 8; // the renderer's division by 255
                }
                // Tested after scaling, so ink that alpha has reduced to 0 does not count as
                // meeting.
                if (dst[x] && c) apart = false;
                dst[x] = uint8_t(dst[x] | c);
            }
        }
    }
    return apart;
}

void GlyphLines::outline(int radius, uint8_t* plane, size_t stride, uint64_t frame, int x0, int x1) {
    const int w = m_width + 2 * radius, h = m_height + 2 * radius;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w);
    if (x1 <= x0) return;
    for (int y = 0; y < h; ++y) std::memset(plane + size_t(y) * stride + size_t(x0), 0, size_t(x1 - x0));
    for (const Placed& p : m_line) {
        Glyph& g = *p.glyph;
        if (g.rows == 0) continue;
        g.lastUsed = frame;
        const int gw = g.width + 2 * radius, gh = g.rows + 2 * radius;
        const int from = std::max(0, x0 - p.x), to = std::min(gw, x1 - p.x);
        if (to <= from) continue;
        // One dilated image is kept per glyph, for the last radius asked for; another radius
        // replaces it. The initial -1 forces the first one to be made.
        if (g.ringRadius != radius) {
            g.ring.resize(size_t(gw) * size_t(gh));
            dilateCoverage(g.ink.data(), size_t(g.width), g.width, g.rows, radius, g.ring.data(), size_t(gw));
            g.ringRadius = radius;
        }
        // The glyph's image at (p.x, p.y) in the line is at (p.x + radius, ...) in the outline's
        // plane, so its dilated image, `radius` larger on each side, starts at (p.x, p.y).
        for (int y = 0; y < gh; ++y) {
            const uint8_t* src = g.ring.data() + size_t(y) * size_t(gw);
            uint8_t* dst = plane + size_t(p.y + y) * stride + size_t(p.x);
            // Dilated images of neighbours can overlap even where their ink does not, so the
            // larger value wins.
            for (int x = from; x < to; ++x) dst[x] = std::max(dst[x], src[x]);
        }
    }
}

// The frame must not be lower than the one a glyph was last used in, as the unsigned difference
// would wrap and free it. With maxIdleFrames 60 at frame 100, a glyph last used at 40 stays and
// one from 39 goes.
void GlyphLines::sweep(uint64_t frame, uint64_t maxIdleFrames) {
    // Remembered lines point at glyphs that may be erased next. The current line is not rebuilt
    // here, so call layout() again before drawing.
    for (Laid& laid : m_laid) laid.valid = false;
    std::erase_if(m_glyphs, [&](const auto& entry) { return frame - entry.second.lastUsed > maxIdleFrames; });
}

#endif

} // namespace sd
