// One-line texts drawn from cached glyphs must be the very bytes SDL_ttf's whole-string path
// makes, for every text the game shows, at the sizes and in the styles it draws them.
#include "render_fixture.hpp"

#include "engine/render/font_library.hpp"
#include "engine/render/glyph_lines.hpp"
#include "engine/render/text_cache.hpp"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sd;
using namespace sdtest;

namespace {

std::vector<Uint32> pixelsOf(SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

void collect(const nlohmann::json& v, std::vector<std::string>& out) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    else if (v.is_object() || v.is_array())
        for (const auto& item : v) collect(item, out);
}

// Every string of every language, and what the HUD and the popups build from numbers.
std::vector<std::string> gameTexts() {
    std::vector<std::string> texts = {"12.34", "0.07", "+12", "+1", "-5", "x2", "1.23", "100%", "3:05", "1,234",
                                      "Perfect dive\u2193", "Backflip x2", "\u2191 42 m", "\u00d73", "ff fi fl",
                                      "Wj fj Tj", "___", "//\\\\", " ", "A V A", "\u00bfQu\u00e9?"};
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/lang")) {
        std::ifstream in(entry.path());
        collect(nlohmann::json::parse(in), texts);
    }
    return texts;
}

struct Style {
    const char* name;
    uint32_t rgb;
    int outline;
    uint32_t outlineRgb;
    int shadowX, shadowY;
    uint32_t shadowRgb;
};

const Style kStyles[] = {
    {"plain", 0xFFFFFFFFu, 0, 0, 0, 0, 0},
    {"translucent", 0x7F20C0FFu, 0, 0, 0, 0, 0},
    {"outlined", 0xFFFFD040u, 3, 0xFF203040u, 0, 0, 0},
    {"outlined over a shadow", 0xE0FFFFFFu, 2, 0xFF102030u, 2, 3, 0x80000000u},
    {"shadowed", 0xFFFFFFFFu, 0, 0, -2, 2, 0xA0101010u},
};

TextRequest request(const std::string& text, int size, bool bold, const Style& style) {
    TextRequest r;
    r.text = text;
    r.pixelSize = size;
    r.bold = bold;
    r.rgb = style.rgb;
    r.outline = style.outline;
    r.outlineRgb = style.outlineRgb;
    r.shadowX = style.shadowX;
    r.shadowY = style.shadowY;
    r.shadowRgb = style.shadowRgb;
    return r;
}

// Both caches draw the same request; the images must match byte for byte, and so must the
// measured boxes. Returns false (after a failure) on the first mismatch.
bool sameImage(TextCache& glyphs, TextCache& whole, const TextRequest& r, uint64_t frame) {
    TextCache::Entry* a = glyphs.find(r, frame);
    TextCache::Entry* b = whole.find(r, frame);
    const std::string what = "\"" + std::string(r.text) + "\" at " + std::to_string(r.pixelSize) + (r.bold ? " bold" : "");
    if (!a || !b) {
        EXPECT_EQ(a == nullptr, b == nullptr) << what;
        return a == nullptr && b == nullptr;
    }
    EXPECT_EQ(a->width, b->width) << what;
    EXPECT_EQ(a->height, b->height) << what;
    if (a->width != b->width || a->height != b->height) return false;
    EXPECT_TRUE(pixelsOf(a->surface) == pixelsOf(b->surface)) << what;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    EXPECT_EQ(glyphs.measure(r, frame, aw, ah), whole.measure(r, frame, bw, bh)) << what;
    EXPECT_EQ(aw, bw) << what;
    EXPECT_EQ(ah, bh) << what;
    return pixelsOf(a->surface) == pixelsOf(b->surface) && aw == bw && ah == bh;
}

} // namespace

TEST_F(RenderFixture, EveryGameTextFromCachedGlyphsIsTheWholeStringRenderByteForByte) {
    auto fonts = FontLibrary::shared();
    GlyphLines* lines = fonts->glyphLines();
    ASSERT_NE(lines, nullptr) << "the glyph runs are missing: the comparison below would compare the whole path with itself";
    TextCache glyphs(fonts, 0), whole(fonts, 0);
    whole.setWholeStrings(true);
    uint64_t frame = 1;
    int compared = 0, fromGlyphs = 0;
    for (const std::string& text : gameTexts()) {
        for (int size : {19, 32})
            for (bool bold : {false, true})
                for (const Style& style : {kStyles[0], kStyles[2]}) {
                    const TextRequest r = request(text, size, bold, style);
                    ASSERT_TRUE(sameImage(glyphs, whole, r, ++frame)) << style.name;
                    ++compared;
                    if (text.find('\n') == std::string::npos && lines->layout(bold, size, text.c_str(), frame)) ++fromGlyphs;
                }
        glyphs.sweep(frame, 0);
        whole.sweep(frame, 0);
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(fromGlyphs, compared * 9 / 10) << "nearly every text is one line";
}

// The HUD's numbers and popups, at every size a pop animation passes through, in every style.
TEST_F(RenderFixture, NumbersAndPopupsFromCachedGlyphsMatchAtEverySizeAndStyle) {
    auto fonts = FontLibrary::shared();
    ASSERT_NE(fonts->glyphLines(), nullptr);
    TextCache glyphs(fonts, 0), whole(fonts, 0);
    whole.setWholeStrings(true);
    uint64_t frame = 1;
    for (const char* text : {"12.34", "+12", "1.23", "x2", "Perfect dive\u2193", "Backflip x2", "0123456789"})
        for (int size = 8; size <= 72; size += 3)
            for (bool bold : {false, true})
                for (const Style& style : kStyles)
                    ASSERT_TRUE(sameImage(glyphs, whole, request(text, size, bold, style), ++frame)) << style.name;
}

TEST_F(RenderFixture, ARunningTimerDrawsFromTheGlyphsItAlreadyHas) {
    auto fonts = FontLibrary::shared();
    GlyphLines* lines = fonts->glyphLines();
    ASSERT_NE(lines, nullptr);
    TextCache glyphs(fonts), whole(fonts);
    whole.setWholeStrings(true);
    const Style& style = kStyles[2];
    ASSERT_TRUE(sameImage(glyphs, whole, request("0123456789.", 37, true, style), 1));
    const long rendered = lines->glyphsRendered();
    uint64_t frame = 1;
    for (const char* t : {"12.34", "12.35", "98.06", "7.70"})
        ASSERT_TRUE(sameImage(glyphs, whole, request(t, 37, true, style), ++frame));
    EXPECT_EQ(lines->glyphsRendered(), rendered) << "no glyph was rendered again for new digits";
    // Idle glyphs go with the sweep and come back the same.
    lines->sweep(frame + 100, 10);
    EXPECT_EQ(lines->glyphsKept(), 0u);
    ASSERT_TRUE(sameImage(glyphs, whole, request("12.34!", 37, true, style), frame + 101));
    EXPECT_GT(lines->glyphsRendered(), rendered);
}

// Where two glyphs' ink meets, their outlines cannot simply be merged: the line's coverage is
// dilated instead, and the image must still match.
TEST_F(RenderFixture, GlyphsWhoseInkMeetsStillGetTheWholeStringOutline) {
    auto fonts = FontLibrary::shared();
    GlyphLines* lines = fonts->glyphLines();
    ASSERT_NE(lines, nullptr);
    TextCache glyphs(fonts), whole(fonts);
    whole.setWholeStrings(true);
    int met = 0;
    uint64_t frame = 1;
    for (const char* t : {"___", "ffff", "//\\\\", "Wj fj Tj", "\u2500\u2500\u2500"}) {
        ASSERT_TRUE(lines->layout(false, 40, t, frame));
        std::vector<uint8_t> plane(size_t(lines->width()) * size_t(lines->height()));
        met += lines->coverage(255, plane.data(), size_t(lines->width())) ? 0 : 1;
        ASSERT_TRUE(sameImage(glyphs, whole, request(t, 40, false, kStyles[3]), ++frame));
    }
    EXPECT_GT(met, 0) << "no text here has touching glyphs";
}

TEST_F(RenderFixture, TextsTheGlyphRunsLeaveAloneAreRenderedWhole) {
    auto fonts = FontLibrary::shared();
    GlyphLines* lines = fonts->glyphLines();
    ASSERT_NE(lines, nullptr);
    EXPECT_FALSE(lines->layout(false, 0, "12", 1)) << "no size";
    EXPECT_FALSE(lines->layout(false, 20, "", 1)) << "no width";
    TextCache glyphs(fonts), whole(fonts);
    whole.setWholeStrings(true);
    const std::string sentence = "Ein U-Boot... das fliegt? Gut festhalten, Kleiner!";
    TextRequest wrapped = request(sentence, 24, false, kStyles[2]);
    wrapped.wrapWidth = 150;
    EXPECT_TRUE(sameImage(glyphs, whole, wrapped, 1));
    EXPECT_TRUE(sameImage(glyphs, whole, request("two\nlines", 24, true, kStyles[0]), 1));
}

// A freed entry's image takes the next text of its size; once copied (and so encoded for the
// copy), it must show the new text only, as a freshly made image would.
TEST_F(RenderFixture, AnImageTakenBackForANewTextShowsOnlyTheNewText) {
    auto fonts = FontLibrary::shared();
    TextCache glyphs(fonts), whole(fonts);
    whole.setWholeStrings(true);
    // One target throughout, as the window's: a copy to a new target would encode anew anyway.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 80, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    auto copied = [target](SDL_Surface* image) {
        SDL_SetSurfaceRLE(image, 1); // encoded, as a text that stays is
        SDL_FillRect(target, nullptr, 0xFF336699u);
        SDL_Rect at{2, 2, image->w, image->h};
        SDL_BlitSurface(image, nullptr, target, &at);
        return pixelsOf(target);
    };
    for (const Style& style : {kStyles[0], kStyles[3]}) {
        TextCache::Entry* first = glyphs.find(request("12.34", 30, true, style), 1);
        ASSERT_NE(first, nullptr);
        SDL_Surface* image = first->surface;
        copied(image);
        glyphs.sweep(100, 10); // "12.34" goes, its image stays for the next text of its size
        TextCache::Entry* next = glyphs.find(request("56.78", 30, true, style), 101);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->surface, image) << style.name << ": the image was taken back";
        TextCache::Entry* reference = whole.find(request("56.78", 30, true, style), 101);
        ASSERT_NE(reference, nullptr);
        EXPECT_TRUE(copied(next->surface) == copied(reference->surface)) << style.name;
        glyphs.sweep(300, 10);
    }
    SDL_FreeSurface(target);
}

// A timer's values of a few frames ago hand their entries on to the new values, so a text that
// changes every frame keeps a handful of entries between sweeps; a text drawn all along stays.
TEST_F(RenderFixture, ATimerChangingEveryFrameKeepsAHandfulOfEntries) {
    auto fonts = FontLibrary::shared();
    TextCache glyphs(fonts), whole(fonts);
    whole.setWholeStrings(true);
    const std::string titleText = "Altitude";
    const TextRequest title = request(titleText, 30, true, kStyles[2]);
    TextCache::Entry* kept = glyphs.find(title, 1);
    ASSERT_NE(kept, nullptr);
    SDL_Surface* titleImage = kept->surface;
    for (uint64_t frame = 2; frame < 200; ++frame) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", int(frame / 100), int(frame % 100));
        ASSERT_TRUE(sameImage(glyphs, whole, request(text, 30, true, kStyles[3]), frame));
        ASSERT_EQ(glyphs.find(title, frame), kept);
        whole.sweep(frame, 0);
    }
    EXPECT_LE(glyphs.size(), 16u);
    EXPECT_EQ(kept->surface, titleImage);
}

// A text that differs from the last one of its look in a few glyphs is made from that image,
// only the columns the changed glyphs reach redone: still the whole-string bytes, whatever came
// before it (a wider or narrower value, glyphs that meet, an encoded image, an evicted one, two
// texts of one look taking turns).
TEST_F(RenderFixture, ATextMadeInPartFromTheLastOfItsLookIsStillTheWholeStringRender) {
    auto fonts = FontLibrary::shared();
    ASSERT_NE(fonts->glyphLines(), nullptr);
    const std::vector<std::vector<std::string>> runs = {
        {"19.99", "19.98", "19.97", "19.90", "19.89", "18.89", "9.99", "10.00"},
        {"9", "10", "11", "100", "101", "111", "7"},
        {"+1 ff", "+2 ff", "+2 fff", "+3 fff", "+3 ff"},
        {"1 m", "1 m ", "12 m", "12 n", "\u2191 12 m", "\u2191 13 m"},
    };
    for (const Style& style : kStyles)
        for (size_t budget : {TextCache::kDefaultBudget, size_t(0)}) {
            TextCache glyphs(fonts, budget), whole(fonts);
            whole.setWholeStrings(true);
            uint64_t frame = 1;
            for (const auto& run : runs)
                for (const std::string& t : run) {
                    frame += 1;
                    ASSERT_TRUE(sameImage(glyphs, whole, request(t, 34, true, style), frame)) << style.name;
                    // The same text again, long enough for its image to be encoded.
                    frame += 12;
                    ASSERT_TRUE(sameImage(glyphs, whole, request(t, 34, true, style), frame)) << style.name;
                    if (SDL_Surface* s = glyphs.find(request(t, 34, true, style), frame)->surface) {
                        EXPECT_TRUE(SDL_HasSurfaceRLE(s)) << "the next text starts from an encoded image";
                    }
                }
            // Two counters of one look, one new value each a frame.
            for (int i = 0; i < 30; ++i) {
                ++frame;
                ASSERT_TRUE(sameImage(glyphs, whole, request(std::to_string(1000 + i * 7), 34, true, style), frame));
                ASSERT_TRUE(sameImage(glyphs, whole, request(std::to_string(50 - i), 34, true, style), frame));
            }
            // A fade: the planes stay, the colours change every frame, and the text now and then.
            for (uint32_t a = 255; a > 0; a = a > 20 ? a - 20 : 0) {
                ++frame;
                TextRequest r = request(a > 120 ? "+10" : "+12", 34, true, style);
                auto fade = [a](uint32_t argb) { return (argb >> 24) * a / 255 << 24 | (argb & 0xFFFFFFu); };
                r.rgb = fade(r.rgb);
                r.outlineRgb = fade(r.outlineRgb);
                r.shadowRgb = fade(r.shadowRgb);
                ASSERT_TRUE(sameImage(glyphs, whole, r, frame)) << style.name << " at alpha " << a;
            }
            EXPECT_GT(glyphs.madeInPart(), 20) << style.name << ": the runs above were made whole every time";
        }
}
