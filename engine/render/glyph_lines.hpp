#pragma once
// GlyphLines: one-line texts laid out and drawn from glyph images kept per weight, pixel size
// and glyph, instead of SDL_ttf rendering the whole string anew. A timer or a counter changes
// its text every frame and shows a dozen glyphs between all its values; rendering those strings
// whole cost a shaping, a raster of every glyph after each size change of the shared faces, and
// an outline dilated over the whole image, every frame.
//
// The images are SDL_ttf's own (its faces' settings: light hinting, whole-pixel positions, the
// shaper's advances and kerning, glyphs combined by OR of their coverage), so a line comes out
// byte for byte as TTF_RenderUTF8_Blended draws it; the faces here are separate so their sizes
// change without flushing the shared ones. Wrapped or multi-line texts are not handled here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct SDL_RWops SDL_RWops;

namespace sd {

// The maximum of `src` (w x h coverage) over a disc of `radius` around each pixel, into `dst`,
// (w + 2 radius) x (h + 2 radius). The disc's rows come from a radius half a pixel larger so
// small ones are round; a running maximum per row width keeps it linear in the radius.
void dilateCoverage(const uint8_t* src, size_t srcStride, int w, int h, int radius, uint8_t* dst, size_t dstStride);

class GlyphLines {
public:
    // Opens a face of each weight through the readers (regular, bold), which it closes; null,
    // with one warning line, when the libraries or the faces cannot be had.
    static std::unique_ptr<GlyphLines> open(SDL_RWops* regular, SDL_RWops* bold);
    ~GlyphLines();
    GlyphLines(const GlyphLines&) = delete;

    // Lays out `text` (UTF-8, one line) at this size and weight; false where a glyph cannot be
    // had here or the line has no width (the caller takes the whole-string path).
    // A text laid out lately (a measure, then a render) is not shaped again.
    bool layout(bool bold, int pixelSize, const char* text, uint64_t frame);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The laid-out line's coverage, each glyph's scaled by `alpha` first, into a cleared plane of
    // width() x height(). True when no two glyphs' ink met (then the line's outline is the
    // maximum of its glyphs' outlines, see outline()).
    // Only columns [x0, x1) of the plane are written (and checked for meeting ink) when given.
    bool coverage(uint8_t alpha, uint8_t* plane, size_t stride) const { return coverage(alpha, plane, stride, 0, m_width); }
    bool coverage(uint8_t alpha, uint8_t* plane, size_t stride, int x0, int x1) const;
    // The line's coverage dilated by `radius` (as dilateCoverage) from each glyph's own dilated
    // image, into a cleared plane of (width() + 2 radius) x (height() + 2 radius). Only for a
    // line whose glyphs' ink does not meet.
    // Only columns [x0, x1) of the plane when given.
    void outline(int radius, uint8_t* plane, size_t stride, uint64_t frame) {
        outline(radius, plane, stride, frame, 0, m_width + 2 * radius);
    }
    void outline(int radius, uint8_t* plane, size_t stride, uint64_t frame, int x0, int x1);

    // A glyph of the laid-out line: which one (weight, size and index) and where its ink lies.
    struct Placement {
        uint64_t id;
        int x, y, width, rows;
        bool operator==(const Placement&) const = default;
    };
    // The laid-out line's glyphs, in order.
    void placements(std::vector<Placement>& out) const;

    // Frees glyph images not used in the last `maxIdleFrames` frames.
    void sweep(uint64_t frame, uint64_t maxIdleFrames);
    size_t glyphsKept() const { return m_glyphs.size(); }
    long glyphsRendered() const { return m_rendered; }

    struct Face;

private:
    struct Glyph {
        bool ok = false;
        int left = 0, top = 0, width = 0, rows = 0; // the image
        int boxLeft = 0, boxTop = 0, boxWidth = 0, boxRows = 0; // what the line's size is made of
        std::vector<uint8_t> ink;
        int ringRadius = -1;
        std::vector<uint8_t> ring;
        uint64_t lastUsed = 0;
    };
    struct Placed {
        Glyph* glyph;
        uint64_t id;
        int x, y; // of its image in the line's
    };

    GlyphLines() = default;
    bool useSize(Face& face, int pixelSize);
    Glyph* glyph(Face& face, bool bold, unsigned index, uint64_t frame);

    void* m_library = nullptr; // FT_Library
    std::unique_ptr<Face> m_faces[2];
    void* m_buffer = nullptr; // hb_buffer_t, reused
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    std::vector<Placed> m_line;
    int m_width = 0, m_height = 0;
    long m_rendered = 0;
    // Lines laid out lately (a fading text asks for its own every frame, between others),
    // until a sweep may free their glyphs.
    struct Laid {
        std::string text;
        int pixelSize = 0;
        bool bold = false, valid = false;
        std::vector<Placed> line;
        int width = 0, height = 0;
        uint64_t frame = 0;
    };
    static constexpr int kLaidLines = 8;
    Laid m_laid[kLaidLines];
};

} // namespace sd
