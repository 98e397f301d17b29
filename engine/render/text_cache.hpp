#pragma once
// TextCache: text rasterised once into a texture and reused until the text, its colour (opacity
// in 64 steps), pixel size, weight, outline or wrapping changes. Entries nobody drew for a while
// are freed (a running timer or a fade makes new images every frame; old ones must not pile up),
// and the images together stay within a byte budget: past it, the least recently drawn go first.
// Whatever was drawn this frame or the one before is never evicted, so the budget is soft.
// One-line texts are composed from cached glyphs (glyph_lines.hpp), the same bytes as SDL_ttf's
// whole-string render; an entry of those not drawn for a few frames hands its map node and its
// image on to the next new text, so a timer running in steady play allocates nothing here.
#include "engine/render/glyph_lines.hpp"
#include "engine/render/render_backend.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace sd {

class FontLibrary;

class TextCache {
public:
    // The image as a run-length encoded surface (copied straight onto a software target, which
    // skips the transparent pixels; one from glyphs is encoded once it has stayed a few frames);
    // a texture of it is made only for rotated or scaled copies.
    struct Entry {
        SDL_Surface* surface = nullptr;
        SDL_Texture* texture = nullptr;
        SDL_Surface* stretched = nullptr; // the image resampled to the size it was last shown at
        uint64_t stretchedUsed = 0;       // the frame that copy was last drawn
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        size_t bytes = 0; // as last counted, see cost()
        bool fromGlyphs = false; // laid out from cached glyphs, so cheap to make again
        uint64_t made = 0;
    };

    // A play's frame in a window shows about 1.6 MB of text images (resampled copies included):
    // those stay, with a little room for the texts that come and go.
    static constexpr size_t kDefaultBudget = size_t(1) << 20;

    explicit TextCache(std::shared_ptr<FontLibrary> fonts, size_t budgetBytes = kDefaultBudget);
    ~TextCache();
    TextCache(const TextCache&) = delete;

    // The image of the text, made on a miss; null when there is nothing to draw.
    Entry* find(const TextRequest& request, uint64_t frame);
    // The glyph box of the text (no outline or shadow), from the font's metrics for one line;
    // kept like the images, so a text measured every frame is laid out once.
    bool measure(const TextRequest& request, uint64_t frame, int& width, int& height);
    // Frees entries not used in the last `maxIdleFrames` frames, and resampled copies not drawn
    // for kStretchedIdleFrames (a text that has popped in to its own size needs its copy no more).
    void sweep(uint64_t frame, uint64_t maxIdleFrames);

    // A texture of an entry's image for rotated or scaled copies: one a freed entry of that size
    // left, filled with its pixels, else a new one.
    SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* image);

    // Every text rendered whole by SDL_ttf, as the glyph runs are checked against.
    void setWholeStrings(bool whole) { m_wholeStrings = whole; }

    long created() const { return m_created; }
    // Line images made by copying a recent image of the same look and redoing only some columns.
    long madeInPart() const { return m_madeInPart; }
    size_t size() const { return m_entries.size(); }
    size_t bytes() const { return m_bytes; }
    size_t budget() const { return m_budget; }

private:
    struct Key {
        std::string text;
        uint32_t rgb = 0, outlineRgb = 0, shadowRgb = 0;
        int pixelSize = 0;
        int outline = 0;
        int shadowX = 0, shadowY = 0;
        int wrapWidth = 0;
        bool bold = false;
        TextAlign align = TextAlign::Left;
        bool operator==(const Key&) const = default;
    };
    SDL_Surface* glyphs(const Key& key, uint32_t argb);
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    bool render(const Key& key, Entry& out, uint64_t frame);
    // The key's text laid out from cached glyphs, or null where it takes the whole-string path.
    GlyphLines* lines(const Key& key, uint64_t frame);
    // The laid-out line's image; in part from a recent image of the same look where only a few
    // glyphs differ (a timer's last digits).
    bool renderLine(const Key& key, GlyphLines& line, Entry& out, uint64_t frame);
    void setProbe(const TextRequest& request);
    void trim(uint64_t frame);
    struct Size {
        int width = 0, height = 0;
        bool drawn = false;
        uint64_t lastUsed = 0;
        bool fromGlyphs = false;
    };

    std::shared_ptr<FontLibrary> m_fonts;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::unordered_map<Key, Size, KeyHash> m_sizes; // by text, size, weight and wrapping only
    Key m_probe; // reused for lookups, so a hit allocates nothing
    std::vector<uint8_t> m_fill, m_ring; // coverage planes, reused from text to text
    // A line image made lately, with its glyphs and the planes it was composed from: the next
    // text of its size, weight and outline redoes only the planes' columns its changed glyphs
    // reach, and one of its look too only those columns of the image.
    struct Recent {
        Key key;
        SDL_Surface* image = nullptr;
        std::vector<GlyphLines::Placement> placed;
        std::vector<uint8_t> ink, ring;
        int outline = 0;      // the ring's radius
        uint8_t inkAlpha = 0; // the ink plane's scale
        int width = 0, height = 0;
        bool apart = false;
        bool valid = false;
        uint64_t frame = 0;
    };
    static constexpr size_t kRecentLines = 4;
    Recent m_recent[kRecentLines];
    std::vector<GlyphLines::Placement> m_placed; // the new line's, reused
    static constexpr size_t kSpareNodes = 64;
    using Entries = std::unordered_map<Key, Entry, KeyHash>;
    using Sizes = std::unordered_map<Key, Size, KeyHash>;
    std::vector<Entries::node_type> m_spareEntries;
    std::vector<Sizes::node_type> m_spareSizes;
    template <class Map, class Spares, class Value>
    typename Map::iterator insertReused(Map& map, Spares& spares, const Key& key, const Value& value);
    template <class Node> static void keepSpare(std::vector<Node>& spares, Node&& node);
    static constexpr uint64_t kStaleFrames = 8;
    static constexpr uint64_t kStretchedIdleFrames = 20;
    template <class Map, class Spares> void recycleStale(Map& map, Spares& spares, uint64_t frame);
    struct SpareImage {
        SDL_Surface* surface;
        uint64_t since;
    };
    static constexpr size_t kSpareImages = 8;
    std::vector<SpareImage> m_spareImages; // images of freed entries, by size
    struct SpareTexture {
        SDL_Texture* texture;
        int width, height;
        uint64_t since;
    };
    std::vector<SpareTexture> m_spareTextures;
    void retire(Entry& e, uint64_t frame);
    // An ARGB image of this size, one a freed entry left if there is one.
    SDL_Surface* takeImage(int w, int h);
    void giveBack(SDL_Surface* image, uint64_t frame);
    long m_created = 0;
    long m_madeInPart = 0;
    uint64_t m_frame = 0, m_allInUse = ~uint64_t(0); // the frame trim last found nothing to free in
    bool m_wholeStrings = false;
    size_t m_budget;
    size_t m_bytes = 0;
};

} // namespace sd
