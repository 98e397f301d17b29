#include "engine/render/text_cache.hpp"

#include "engine/core/log.hpp"
#include "engine/render/font_library.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

namespace sd {

size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(size_t(k.pixelSize));
    mix(size_t(k.rgb));
    mix(size_t(k.outline));
    mix(size_t(k.wrapWidth));
    mix(size_t(k.bold) | (size_t(k.align) << 1));
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts)
    : m_renderer(renderer), m_fonts(std::move(fonts)) {}

TextCache::~TextCache() {
    for (auto& [key, entry] : m_entries)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

const TextCache::Entry* TextCache::find(const TextRequest& r, uint64_t frame) {
    if (r.text.empty() || r.pixelSize < 1) return nullptr;
    m_probe.text.assign(r.text.data(), r.text.size());
    m_probe.pixelSize = r.pixelSize;
    m_probe.rgb = r.rgb & 0xFFFFFF;
    m_probe.outline = r.outline;
    m_probe.wrapWidth = r.wrapWidth;
    m_probe.bold = r.bold;
    m_probe.align = r.align;
    auto it = m_entries.find(m_probe);
    if (it == m_entries.end()) {
        Entry entry;
        render(m_probe, entry); // a failure is kept too, so it is not retried every frame
        it = m_entries.emplace(m_probe, entry).first;
    }
    it->second.lastUsed = frame;
    return it->second.texture ? &it->second : nullptr;
}

bool TextCache::render(const Key& key, Entry& out) {
    TTF_Font* font = m_fonts ? m_fonts->font(key.bold, key.pixelSize, key.outline) : nullptr;
    if (!font) return false;
    const SDL_Color colour{Uint8(key.rgb >> 16), Uint8(key.rgb >> 8), Uint8(key.rgb), 255};
    SDL_Surface* surface = nullptr;
    bool multiline = key.wrapWidth > 0 || key.text.find('\n') != std::string::npos;
    if (multiline) {
        int align = key.align == TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                    : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                    : TTF_WRAPPED_ALIGN_CENTER;
        TTF_SetFontWrappedAlign(font, align);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), colour, Uint32(key.wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(font, key.text.c_str(), colour);
    }
    if (!surface) {
        Log::warn("text \"" + key.text + "\" cannot be drawn: " + TTF_GetError());
        return false;
    }
    out.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    out.width = surface->w;
    out.height = surface->h;
    SDL_FreeSurface(surface);
    if (!out.texture) {
        Log::warn(std::string("text texture cannot be made: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    ++m_created;
    return true;
}

void TextCache::sweep(uint64_t frame, uint64_t maxIdleFrames) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (frame - it->second.lastUsed > maxIdleFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace sd
