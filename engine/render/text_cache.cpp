#include "engine/render/text_cache.hpp"

#include "engine/core/log.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/glyph_lines.hpp"
#include "engine/render/ttf_library.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace sd {

size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(size_t(k.pixelSize));
    mix(size_t(k.rgb));
    mix(size_t(uint64_t(k.outlineRgb) << 32 | k.shadowRgb)); // size_t is 32 bits in the browser build
    mix(size_t(uint64_t(uint32_t(k.shadowX)) << 32 | uint32_t(k.shadowY)));
    mix(size_t(k.outline));
    mix(size_t(k.wrapWidth));
    mix(size_t(k.bold) | (size_t(k.align) << 1));
    return h;
}

TextCache::TextCache(std::shared_ptr<FontLibrary> fonts, size_t budgetBytes)
    : m_fonts(std::move(fonts)), m_budget(budgetBytes) {
    m_spareEntries.reserve(kSpareNodes);
    m_spareSizes.reserve(kSpareNodes);
    m_spareImages.reserve(kSpareImages);
    m_spareTextures.reserve(kSpareImages);
}

// A text that changes every frame replaces one entry with another: the freed entry's node (and
// its key's buffer) takes the next one, so the map allocates nothing in steady play.
template <class Map, class Spares, class Value>
typename Map::iterator TextCache::insertReused(Map& map, Spares& spares, const Key& key, const Value& value) {
    if (spares.empty()) return map.emplace(key, value).first;
    auto node = std::move(spares.back());
    spares.pop_back();
    node.key() = key;
    node.mapped() = value;
    return map.insert(std::move(node)).position;
}

// One entry made from glyphs and not drawn for a few frames (a timer's value of a moment ago) is
// cheap to make again: it gives its node, and its image, to the new text.
template <class Map, class Spares> void TextCache::recycleStale(Map& map, Spares& spares, uint64_t frame) {
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it->second.fromGlyphs || it->second.lastUsed + kStaleFrames >= frame) continue;
        if constexpr (std::is_same_v<typename Map::mapped_type, Entry>) {
            m_bytes -= std::min(m_bytes, it->second.bytes);
            retire(it->second, frame);
        }
        keepSpare(spares, map.extract(it));
        return;
    }
}

template <class Node> void TextCache::keepSpare(std::vector<Node>& spares, Node&& node) {
    if (spares.size() < kSpareNodes) spares.push_back(std::move(node));
}

namespace {
// Images the cache makes own their pixels (kept in userdata): run-length encoding then leaves
// the pixels in place, so the image can take another text of its size.
SDL_Surface* newImage(int w, int h) {
    void* pixels = SDL_malloc(size_t(w) * size_t(h) * 4);
    if (!pixels) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    s->userdata = pixels;
    return s;
}

bool ownImage(const SDL_Surface* s) { return s && (s->flags & SDL_PREALLOC) && s->userdata == s->pixels; }

void freeImage(SDL_Surface* s) {
    if (!s) return;
    void* pixels = ownImage(s) ? s->userdata : nullptr;
    SDL_FreeSurface(s);
    SDL_free(pixels);
}

void release(TextCache::Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    freeImage(e.surface);
    freeImage(e.stretched);
    e.texture = nullptr;
    e.surface = nullptr;
    e.stretched = nullptr;
}

size_t pixelBytes(const SDL_Surface* s) { return s ? size_t(s->pitch) * size_t(s->h) : 0; }

// A resampled copy's buffer has room for larger sizes (kept in its userdata).
size_t roomBytes(const SDL_Surface* s) { return s ? std::max(pixelBytes(s), size_t(reinterpret_cast<uintptr_t>(s->userdata))) : 0; }

// What an entry holds: the image, the run-length copy the first straight blit makes of it (about
// as large again for the soft edges of a text), the resampled image and a texture of it.
size_t cost(const TextCache::Entry& e) {
    return 2 * pixelBytes(e.surface) + roomBytes(e.stretched) +
           (e.texture ? size_t(e.width) * size_t(e.height) * 4 : 0) + 128;
}
} // namespace

TextCache::~TextCache() {
    for (auto& [key, entry] : m_entries) release(entry);
    for (const SpareImage& spare : m_spareImages) freeImage(spare.surface);
    for (const SpareTexture& spare : m_spareTextures) SDL_DestroyTexture(spare.texture);
}

// Takes back an entry's images for later texts of their sizes, the rest is freed.
void TextCache::retire(Entry& e, uint64_t frame) {
    if (e.texture && ownImage(e.surface) && m_spareTextures.size() < kSpareImages) {
        m_spareTextures.push_back({e.texture, e.surface->w, e.surface->h, frame});
        e.texture = nullptr;
    }
    giveBack(e.surface, frame);
    giveBack(e.stretched, frame);
    e.surface = e.stretched = nullptr;
    release(e);
}

SDL_Texture* TextCache::textureOf(SDL_Renderer* renderer, SDL_Surface* image) {
    if (ownImage(image)) {
        for (size_t i = 0; i < m_spareTextures.size(); ++i) {
            const SpareTexture spare = m_spareTextures[i];
            if (spare.width != image->w || spare.height != image->h) continue;
            m_spareTextures[i] = m_spareTextures.back();
            m_spareTextures.pop_back();
            // Made from an image of this size and format, so it takes this one's pixels as they are.
            if (SDL_UpdateTexture(spare.texture, nullptr, image->pixels, image->pitch) == 0) return spare.texture;
            SDL_DestroyTexture(spare.texture);
            break;
        }
    }
    return SDL_CreateTextureFromSurface(renderer, image);
}

void TextCache::giveBack(SDL_Surface* image, uint64_t frame) {
    if (ownImage(image) && m_spareImages.size() < kSpareImages) m_spareImages.push_back({image, frame});
    else freeImage(image);
}

SDL_Surface* TextCache::takeImage(int w, int h) {
    for (size_t i = 0; i < m_spareImages.size(); ++i) {
        SDL_Surface* s = m_spareImages[i].surface;
        if (s->w != w || s->h != h) continue;
        m_spareImages[i] = m_spareImages.back();
        m_spareImages.pop_back();
        // Its encoded copy is of the old text: dropped here, made again from the new pixels when
        // it is next copied.
        SDL_SetSurfaceRLE(s, 0);
        return s;
    }
    return newImage(w, h);
}

void TextCache::setProbe(const TextRequest& r) {
    m_probe.text.assign(r.text.data(), r.text.size());
    m_probe.pixelSize = r.pixelSize;
    m_probe.rgb = r.rgb;
    m_probe.outlineRgb = r.outline > 0 ? r.outlineRgb : 0;
    m_probe.shadowX = r.shadowX;
    m_probe.shadowY = r.shadowY;
    m_probe.shadowRgb = (r.shadowX || r.shadowY) ? r.shadowRgb : 0;
    m_probe.outline = r.outline;
    m_probe.wrapWidth = r.wrapWidth;
    m_probe.bold = r.bold;
    m_probe.align = r.align;
}

TextCache::Entry* TextCache::find(const TextRequest& r, uint64_t frame) {
    if (r.text.empty() || r.pixelSize < 1 || (r.rgb >> 24) == 0) return nullptr;
    if (frame != m_frame) { // the mark is for its frame only, whichever frame comes next
        m_frame = frame;
        m_allInUse = ~uint64_t(0);
    }
    setProbe(r);
    auto it = m_entries.find(m_probe);
    if (it == m_entries.end()) {
        if (m_spareEntries.empty()) recycleStale(m_entries, m_spareEntries, frame);
        Entry entry;
        render(m_probe, entry, frame); // a failure is kept too, so it is not retried every frame
        entry.bytes = cost(entry);
        entry.lastUsed = frame;
        m_bytes += entry.bytes;
        it = insertReused(m_entries, m_spareEntries, m_probe, entry);
        if (m_bytes > m_budget) trim(frame); // the new entry is this frame's: it stays
    }
    Entry& e = it->second;
    e.lastUsed = frame;
    if (e.fromGlyphs && e.surface && frame - e.made > kStaleFrames && !SDL_HasSurfaceRLE(e.surface)) SDL_SetSurfaceRLE(e.surface, 1);
    return e.surface ? &e : nullptr;
}

bool TextCache::measure(const TextRequest& r, uint64_t frame, int& width, int& height) {
    if (r.text.empty() || r.pixelSize < 1) return false;
    TextRequest shape = r; // colours, outline and shadow do not change the glyph box
    shape.rgb = 0xFF000000u;
    shape.outline = shape.shadowX = shape.shadowY = 0;
    setProbe(shape);
    auto it = m_sizes.find(m_probe);
    if (it == m_sizes.end()) {
        if (m_spareSizes.empty()) recycleStale(m_sizes, m_spareSizes, frame);
        Size size;
        bool multiline = r.wrapWidth > 0 || r.text.find('\n') != std::string_view::npos;
        if (multiline) {
            // Wrapping is the renderer's own layout: the lines are drawn once to learn it.
            if (SDL_Surface* s = glyphs(m_probe, 0xFFFFFFFFu)) {
                size = {s->w, s->h, true};
                SDL_FreeSurface(s);
            }
        } else if (GlyphLines* line = lines(m_probe, frame)) {
            size = {line->width(), line->height(), true};
            size.fromGlyphs = true;
        } else if (TTF_Font* font = m_fonts ? m_fonts->font(r.bold, r.pixelSize) : nullptr) {
            size.drawn = ttfLibrary()->sizeUtf8(font, m_probe.text.c_str(), &size.width, &size.height) == 0 && size.width > 0;
        }
        it = insertReused(m_sizes, m_spareSizes, m_probe, size);
    }
    it->second.lastUsed = frame;
    width = it->second.width;
    height = it->second.height;
    return it->second.drawn;
}

SDL_Surface* TextCache::glyphs(const Key& key, uint32_t argb) {
    TTF_Font* font = m_fonts ? m_fonts->font(key.bold, key.pixelSize) : nullptr;
    if (!font) return nullptr;
    const SDL_Color colour{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
    bool multiline = key.wrapWidth > 0 || key.text.find('\n') != std::string::npos;
    const TtfLibrary* ttf = ttfLibrary(); // bound: the font came from it
    if (!multiline) return ttf->renderBlended(font, key.text.c_str(), colour);
    int align = key.align == TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER;
    ttf->setFontWrappedAlign(font, align);
    return ttf->renderBlendedWrapped(font, key.text.c_str(), colour, Uint32(key.wrapWidth));
}

namespace {
// One coverage plane laid onto the composed image in a colour (0xAARRGGBB).
struct Layer {
    const Uint8* coverage;
    size_t stride;
    int w, h;
    int x, y;
    uint32_t argb;
};

// v / 255, rounded, for v in 0..255 * 255.
inline Uint32 div255(Uint32 v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// Straight-alpha "over" of each layer in turn, by hand: SDL's tinted blits took several times as
// long for the same pixels, and they leave the colour of a translucent edge darkened by its
// coverage. Transparent source pixels (most of a text) cost a comparison.
// Only the image's columns [columns0, columns1) are composed.
void compose(SDL_Surface* image, const Layer* layers, int count, int columns0, int columns1) {
    auto* out = static_cast<Uint8*>(image->pixels);
    for (int l = 0; l < count; ++l) {
        const Layer& layer = layers[l];
        const Uint32 rgb = layer.argb & 0xFFFFFFu, alpha = layer.argb >> 24;
        const Uint32 r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
        const int x0 = std::max({0, -layer.x, columns0 - layer.x});
        const int x1 = std::min({layer.w, image->w - layer.x, columns1 - layer.x});
        Uint32 lastSum = 0;
        uint64_t inverse = 0;
        const int y0 = std::max(0, -layer.y), y1 = std::min(layer.h, image->h - layer.y);
        for (int y = y0; y < y1; ++y) {
            const Uint8* src = layer.coverage + size_t(y) * layer.stride;
            auto* dst = reinterpret_cast<Uint32*>(out + (layer.y + y) * image->pitch) + layer.x;
            for (int x = x0; x < x1; ++x) {
                Uint32 coverage = src[x];
                if (coverage == 0) {
                    // Most of a text's plane is empty: its runs are passed eight bytes at a time.
                    uint64_t eight;
                    while (x + 9 <= x1 && (std::memcpy(&eight, src + x + 1, 8), eight == 0)) x += 8;
                    continue;
                }
                Uint32 sa = alpha == 255 ? coverage : div255(coverage * alpha);
                Uint32 d = dst[x];
                Uint32 da = d >> 24;
                if (sa == 255 || da == 0) {
                    dst[x] = sa << 24 | rgb;
                    continue;
                }
                // Both in 0..255: the result's alpha and colour, scaled by 255 to stay in integers.
                Uint32 keep = da * (255 - sa);
                Uint32 oa = sa * 255 + keep;
                // Over its own colour (an outline over the shadow of its shape) only alpha changes:
                // the rounded quotient below comes out as that colour exactly.
                if ((d & 0xFFFFFFu) == rgb) {
                    dst[x] = div255(oa) << 24 | rgb;
                    continue;
                }
                // Each quotient as a product with one reciprocal: numerators are under 2^24 and
                // oa under 2^16, so 40 bits of reciprocal make every quotient exact.
                // Neighbours mostly share their sums (a fading text's inside): the last one's kept.
                if (oa != lastSum) {
                    lastSum = oa;
                    inverse = ((uint64_t(1) << 40) + oa - 1) / oa;
                }
                auto mix = [&](Uint32 c, int shift) {
                    return Uint32((uint64_t(c * sa * 255 + ((d >> shift) & 255) * keep + oa / 2) * inverse) >> 40);
                };
                dst[x] = div255(oa) << 24 | mix(r, 16) << 16 | mix(g, 8) << 8 | mix(b, 0);
            }
        }
    }
}

// The glyph renderer's images are 32-bit ARGB already; anything else is converted first.
SDL_Surface* asArgb(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return converted;
}

// Clears columns x0..x1 of the image's first h rows and composes the text's layers there: the shadow (in the
// outline's shape, or the ink's without one), the outline, the ink. `ring` is null without an
// outline of `o` pixels.
void composeText(SDL_Surface* image, const uint8_t* ink, int fw, int fh, const uint8_t* ring, int o, bool shadow,
                 int sx, int sy, uint32_t rgb, uint32_t outlineRgb, uint32_t shadowRgb, int h, int x0, int x1) {
    for (int y = 0; y < h; ++y)
        std::memset(static_cast<Uint8*>(image->pixels) + y * image->pitch + size_t(x0) * 4, 0, size_t(x1 - x0) * 4);
    const int bx = sx < 0 ? -sx : 0, by = sy < 0 ? -sy : 0;
    const int rw = fw + 2 * o, rh = fh + 2 * o;
    Layer layers[3];
    int count = 0;
    const Layer inkLayer{ink, size_t(fw), fw, fh, bx + o, by + o, rgb};
    const Layer ringLayer{ring, size_t(rw), rw, rh, bx, by, outlineRgb};
    if (shadow) {
        layers[count] = ring ? ringLayer : inkLayer;
        layers[count].x = bx + sx;
        layers[count].y = by + sy;
        layers[count++].argb = shadowRgb;
    }
    if (ring) layers[count++] = ringLayer;
    layers[count++] = inkLayer;
    compose(image, layers, count, x0, x1);
}

bool singleLine(const std::string& text, int wrapWidth) {
    return wrapWidth <= 0 && text.find('\n') == std::string::npos;
}

uint8_t* planeOf(std::vector<uint8_t>& plane, int w, int h) {
    const size_t n = size_t(w) * size_t(h);
    if (plane.size() < n) plane.resize(n);
    return plane.data();
}

template <class Key> bool sameLook(const Key& a, const Key& b) {
    return a.rgb == b.rgb && a.outlineRgb == b.outlineRgb && a.shadowRgb == b.shadowRgb && a.pixelSize == b.pixelSize &&
           a.outline == b.outline && a.shadowX == b.shadowX && a.shadowY == b.shadowY && a.wrapWidth == b.wrapWidth &&
           a.bold == b.bold && a.align == b.align;
}
} // namespace

GlyphLines* TextCache::lines(const Key& key, uint64_t frame) {
    if (m_wholeStrings || !m_fonts || !singleLine(key.text, key.wrapWidth)) return nullptr;
    GlyphLines* lines = m_fonts->glyphLines();
    return lines && lines->layout(key.bold, key.pixelSize, key.text.c_str(), frame) ? lines : nullptr;
}

// Shadow, outline and glyphs composed into one image, in that order.
bool TextCache::render(const Key& key, Entry& out, uint64_t frame) {
    if (GlyphLines* line = lines(key, frame)) return renderLine(key, *line, out, frame);
    int o = key.outline > 0 && (key.outlineRgb >> 24) ? key.outline : 0;
    bool shadow = (key.shadowX || key.shadowY) && (key.shadowRgb >> 24);
    // A plain text is rendered in its colour; a composed one from white renders, tinted.
    bool composed = o > 0 || shadow;
    SDL_Surface* fill = glyphs(key, composed ? 0xFFFFFFFFu : key.rgb);
    if (!fill) {
        if (m_fonts && m_fonts->available()) Log::warn("text \"" + key.text + "\" cannot be drawn: " + TTF_GetError());
        return false;
    }
    SDL_Surface* image = fill;
    if (composed) {
        fill = asArgb(fill);
        if (!fill) return false;
        const int fw = fill->w, fh = fill->h;
        uint8_t* ink = planeOf(m_fill, fw, fh);
        for (int y = 0; y < fh; ++y) {
            const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(fill->pixels) + y * fill->pitch);
            for (int x = 0; x < fw; ++x) ink[size_t(y) * size_t(fw) + size_t(x)] = Uint8(src[x] >> 24);
        }
        SDL_FreeSurface(fill);
        int sx = shadow ? key.shadowX : 0, sy = shadow ? key.shadowY : 0;
        int w = fw + 2 * o + std::abs(sx), h = fh + 2 * o + std::abs(sy);
        image = takeImage(w, h);
        if (!image) return false;
        const int rw = fw + 2 * o, rh = fh + 2 * o;
        uint8_t* ring = nullptr;
        if (o > 0) {
            ring = planeOf(m_ring, rw, rh);
            dilateCoverage(ink, size_t(fw), fw, fh, o, ring, size_t(rw));
        }
        composeText(image, ink, fw, fh, ring, o, shadow, sx, sy, key.rgb, key.outlineRgb, key.shadowRgb, h, 0, w);
    }
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(image, 1);
    out.made = frame;
    out.surface = image;
    out.fromGlyphs = false;
    out.width = image->w;
    out.height = image->h;
    ++m_created;
    return true;
}

bool TextCache::renderLine(const Key& key, GlyphLines& line, Entry& out, uint64_t frame) {
    const int o = key.outline > 0 && (key.outlineRgb >> 24) ? key.outline : 0;
    const bool shadow = (key.shadowX || key.shadowY) && (key.shadowRgb >> 24);
    const bool composed = o > 0 || shadow;
    const int fw = line.width(), fh = line.height();
    const int sx = shadow ? key.shadowX : 0, sy = shadow ? key.shadowY : 0;
    const int w = composed ? fw + 2 * o + std::abs(sx) : fw, h = composed ? fh + 2 * o + std::abs(sy) : fh;
    const int rw = fw + 2 * o, rh = fh + 2 * o;
    // As the renderer fills a plain text's image: the colour everywhere, the coverage as alpha.
    const uint8_t alpha = composed || (key.rgb >> 24) == 0 ? 255 : uint8_t(key.rgb >> 24);
    line.placements(m_placed);

    // A record whose planes are of this size, weight and outline (a fading text's are the same
    // every frame), best one whose image, of this look and size, its entry still holds; else
    // the record made longest ago is taken.
    Recent* slot = nullptr;
    SDL_Surface* before = nullptr;
    for (Recent& r : m_recent) {
        if (!r.valid || r.key.pixelSize != key.pixelSize || r.key.bold != key.bold || r.outline != o ||
            r.inkAlpha != alpha || r.width != fw || r.height != fh)
            continue;
        if (!slot) slot = &r;
        if (!r.image || r.image->w != w || r.image->h != h || !sameLook(r.key, key) || !ownImage(r.image)) continue;
        auto it = m_entries.find(r.key);
        if (it == m_entries.end() || it->second.surface != r.image) continue;
        slot = &r;
        before = r.image;
        break;
    }
    const bool planesFrom = slot != nullptr;
    if (!slot) {
        slot = &m_recent[0];
        for (Recent& r : m_recent)
            if (!r.valid || r.frame < slot->frame) slot = &r;
    }
    slot->valid = false; // its planes change below

    // The line's columns the changed glyphs' ink covers, old and new.
    int cx0 = 0, cx1 = fw;
    bool partial = false;
    if (planesFrom) {
        const auto& a = slot->placed;
        const auto& b = m_placed;
        size_t same = 0, tail = 0;
        while (same < a.size() && same < b.size() && a[same] == b[same]) ++same;
        while (tail < a.size() - same && tail < b.size() - same && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
        int lo = fw, hi = 0;
        auto reach = [&](const GlyphLines::Placement& p) {
            if (p.width <= 0 || p.rows <= 0) return;
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x + p.width);
        };
        for (size_t i = same; i + tail < a.size(); ++i) reach(a[i]);
        for (size_t i = same; i + tail < b.size(); ++i) reach(b[i]);
        if (hi <= lo) lo = hi = 0;
        cx0 = std::max(lo, 0);
        cx1 = std::min(hi, fw);
        // Past about three quarters of the line, copying the rest saves little.
        partial = (cx1 - cx0) * 4 < fw * 3;
    }

    uint8_t* ink = planeOf(slot->ink, fw, fh);
    bool apart = slot->apart;
    if (partial && cx1 > cx0) {
        apart = line.coverage(alpha, ink, size_t(fw), cx0, cx1) && slot->apart;
        // Ink that meets is outlined from the whole line's coverage.
        if (o > 0 && !apart) partial = false;
    }
    if (!partial) apart = line.coverage(alpha, ink, size_t(fw));
    uint8_t* ring = o > 0 ? planeOf(slot->ring, rw, rh) : nullptr;
    if (o > 0 && (!partial || cx1 > cx0)) {
        // The outline of glyphs whose ink does not meet is the union of their own outlines.
        if (!apart) dilateCoverage(ink, size_t(fw), fw, fh, o, ring, size_t(rw));
        else if (partial) line.outline(o, ring, size_t(rw), frame, cx0, cx1 + 2 * o);
        else line.outline(o, ring, size_t(rw), frame);
    }

    SDL_Surface* image = takeImage(w, h);
    if (!image) return false;
    int X0 = 0, X1 = w; // the image's columns to make
    if (partial && before) {
        ++m_madeInPart;
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<Uint8*>(image->pixels) + y * image->pitch,
                        static_cast<const Uint8*>(before->pixels) + y * before->pitch, size_t(w) * 4);
        if (cx1 <= cx0) X0 = X1 = 0;
        else if (!composed) X0 = cx0, X1 = cx1;
        else {
            // The ink, the outline around it and the shadow of both.
            const int bx = sx < 0 ? -sx : 0;
            X0 = std::max(0, bx + cx0 + std::min(0, sx));
            X1 = std::min(w, bx + cx1 + 2 * o + std::max(0, sx));
        }
    }
    if (!composed) {
        const Uint32 rgb = key.rgb & 0xFFFFFFu;
        for (int y = 0; y < h; ++y) {
            auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
            const uint8_t* src = ink + size_t(y) * size_t(w);
            for (int x = X0; x < X1; ++x) dst[x] = Uint32(src[x]) << 24 | rgb;
        }
    } else if (X1 > X0) {
        composeText(image, ink, fw, fh, ring, o, shadow, sx, sy, key.rgb, key.outlineRgb, key.shadowRgb, h, X0, X1);
    }
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
    // Encoded only once it has stayed a while (see find): a timer's value is shown for a frame,
    // and encoding it would cost more than blending it plainly.
    out.made = frame;
    out.surface = image;
    out.fromGlyphs = true;
    out.width = w;
    out.height = h;
    ++m_created;
    slot->key = key;
    slot->image = image;
    slot->placed.swap(m_placed);
    slot->apart = apart;
    slot->outline = o;
    slot->inkAlpha = alpha;
    slot->width = fw;
    slot->height = fh;
    slot->frame = frame;
    slot->valid = true;
    return true;
}

// A linear scan per eviction: the cache holds tens of entries, and sorting them would allocate.
void TextCache::trim(uint64_t frame) {
    // Past the budget with every entry in use, each new text of the frame would look again in vain.
    if (frame == m_allInUse) return;
    while (m_bytes > m_budget) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.lastUsed + 1 < frame && (oldest == m_entries.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == m_entries.end()) { // all in use now, and so for the rest of this frame
            m_allInUse = frame;
            return;
        }
        m_bytes -= std::min(m_bytes, oldest->second.bytes);
        retire(oldest->second, frame);
        keepSpare(m_spareEntries, m_entries.extract(oldest));
    }
}

void TextCache::sweep(uint64_t frame, uint64_t maxIdleFrames) {
    if (GlyphLines* lines = m_fonts && m_fonts->available() ? m_fonts->glyphLines() : nullptr) lines->sweep(frame, maxIdleFrames);
    for (auto it = m_sizes.begin(); it != m_sizes.end();) {
        auto next = std::next(it);
        if (frame - it->second.lastUsed > maxIdleFrames) keepSpare(m_spareSizes, m_sizes.extract(it));
        it = next;
    }
    m_bytes = 0; // recounted: the back end adds resampled images and textures after a find
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (frame - it->second.lastUsed > maxIdleFrames) {
            retire(it->second, frame);
            auto next = std::next(it);
            keepSpare(m_spareEntries, m_entries.extract(it));
            it = next;
        } else {
            if (it->second.stretched && frame - it->second.stretchedUsed > kStretchedIdleFrames) {
                freeImage(it->second.stretched);
                it->second.stretched = nullptr;
            }
            it->second.bytes = cost(it->second);
            m_bytes += it->second.bytes;
            ++it;
        }
    }
    if (m_bytes > m_budget) trim(frame);
    std::erase_if(m_spareImages, [&](const SpareImage& spare) {
        if (frame - spare.since <= maxIdleFrames) return false;
        freeImage(spare.surface);
        return true;
    });
    std::erase_if(m_spareTextures, [&](const SpareTexture& spare) {
        if (frame - spare.since <= maxIdleFrames) return false;
        SDL_DestroyTexture(spare.texture);
        return true;
    });
}

} // namespace sd
