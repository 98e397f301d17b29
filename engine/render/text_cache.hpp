#pragma once
// TextCache: text rasterised once into a texture and reused until the text, its colour (opacity
// in 64 steps), pixel size, weight, outline or wrapping changes. Entries nobody drew for a while
// are freed (a running timer or a fade makes new images every frame; old ones must not pile up).
#include "engine/render/render_backend.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Surface;
struct SDL_Texture;

namespace sd {

class FontLibrary;

class TextCache {
public:
    // The image as a run-length encoded surface (copied straight onto a software target, which
    // skips the transparent pixels); a texture of it is made only for rotated or scaled copies.
    struct Entry {
        SDL_Surface* surface = nullptr;
        SDL_Texture* texture = nullptr;
        SDL_Surface* stretched = nullptr; // the image resampled to the size it was last shown at
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };

    explicit TextCache(std::shared_ptr<FontLibrary> fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;

    // The image of the text, made on a miss; null when there is nothing to draw.
    Entry* find(const TextRequest& request, uint64_t frame);
    // The glyph box of the text (no outline or shadow), from the font's metrics for one line;
    // kept like the images, so a text measured every frame is laid out once.
    bool measure(const TextRequest& request, uint64_t frame, int& width, int& height);
    // Frees entries not used in the last `maxIdleFrames` frames.
    void sweep(uint64_t frame, uint64_t maxIdleFrames);

    long created() const { return m_created; }
    size_t size() const { return m_entries.size(); }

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
    bool render(const Key& key, Entry& out);
    void setProbe(const TextRequest& request);
    struct Size {
        int width = 0, height = 0;
        bool drawn = false;
        uint64_t lastUsed = 0;
    };

    std::shared_ptr<FontLibrary> m_fonts;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::unordered_map<Key, Size, KeyHash> m_sizes; // by text, size, weight and wrapping only
    Key m_probe; // reused for lookups, so a hit allocates nothing
    long m_created = 0;
};

} // namespace sd
