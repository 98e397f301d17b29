#include "screenshots.hpp"

#include "play_harness.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <set>

std::string screenshotPath(const PlayHarness& harness, const std::string& name) {
    const char* dir = std::getenv("SPLASHDOWN_SCREENSHOT_DIR");
    return (dir ? std::string(dir) : harness.dataDir()) + "/" + name;
}

size_t distinctColours(const std::string& pngPath) {
    SDL_Surface* s = IMG_Load(pngPath.c_str());
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return 0;
    std::set<uint32_t> seen;
    auto* px = static_cast<uint32_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; y += 8)
        for (int x = 0; x < rgba->w; x += 8) seen.insert(px[y * (rgba->pitch / 4) + x]);
    SDL_FreeSurface(rgba);
    return seen.size();
}
