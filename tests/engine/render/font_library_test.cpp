// The font faces: one per pixel size in a bounded pool, so sizes drawn in turn keep their glyphs,
// the same pixels whichever face a size lands on, and damaged font files refused with one line.
#include "engine/core/log.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/ttf_library.hpp"
#include "support/temp_dir.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using sd::FontLibrary;

namespace {

// A library of its own, reading the fonts from `folder` (empty: the usual place).
std::shared_ptr<FontLibrary> freshLibrary(const std::string& folder = "") {
    FontLibrary::setFontFolder(folder);
    auto lib = FontLibrary::shared();
    EXPECT_EQ(lib.use_count(), 1) << "another library is alive: its faces would be counted";
    return lib;
}

std::vector<Uint32> drawn(TTF_Font* font, const char* text) {
    std::vector<Uint32> out;
    SDL_Surface* s = font ? sd::ttfLibrary()->renderBlended(font, text, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!s) return out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return out;
    out.push_back(Uint32(argb->w));
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        out.insert(out.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return out;
}

struct FontFolderReset : ::testing::Test {
    ~FontFolderReset() override { FontLibrary::setFontFolder(""); }
};

} // namespace

// A play draws its timer and its gold counter at two sizes every frame: each size keeps a face,
// so going back and forth sets no size after the first of each, and reads nothing from the files.
TEST_F(FontFolderReset, SizesDrawnInTurnKeepTheirFacesAndReadNoFile) {
    auto lib = freshLibrary();
    ASSERT_TRUE(lib->available());
    auto frame = [&] {
        return drawn(lib->font(true, 48), "14.03").size() + drawn(lib->font(true, 42), "1234").size() +
               drawn(lib->font(false, 18), "Altitude 11 m").size();
    };
    const size_t first = frame();
    ASSERT_GT(first, 3u);
    const long reads = lib->fileReads();
    EXPECT_GT(reads, 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(frame(), first);
    EXPECT_EQ(lib->sizeChanges(), 3);
    EXPECT_EQ(lib->fileReads(), reads);
}

// The faces read the files a block at a time as they need them: what they draw is what a face
// read straight from the file draws, for texts whose glyphs lie all over the file.
TEST_F(FontFolderReset, FacesDrawAsFromTheFileItself) {
    auto lib = freshLibrary();
    ASSERT_TRUE(lib->available());
    const sd::TtfLibrary* ttf = sd::ttfLibrary();
    const struct {
        bool bold;
        int size;
        const char* text;
    } cases[] = {{true, 48, "14.03 Gold 1234"},
                 {false, 18, "Einstellungen: Ton \xc3\xbc \xc3\x9f \xe2\x86\x91"},
                 {true, 23, "\xc3\x89 \xc3\xa7 \xc3\xb1 Qjy@&%"},
                 {false, 61, "Splashdown!"}};
    for (const auto& c : cases) {
        SDL_RWops* file = SDL_RWFromFile(FontLibrary::fontPath(c.bold).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        TTF_Font* straight = ttf->openFontRw(file, 1, c.size);
        ASSERT_NE(straight, nullptr);
        ttf->setFontHinting(straight, TTF_HINTING_LIGHT);
        const std::vector<Uint32> want = drawn(straight, c.text);
        ttf->closeFont(straight);
        ASSERT_FALSE(want.empty()) << c.text;
        EXPECT_EQ(drawn(lib->font(c.bold, c.size), c.text), want) << c.text;
    }
}

// Past the pool, the face used longest ago takes the new size; the ones in use stay, and a size
// comes out the same from a face opened at it and from one set to it later, of either weight.
TEST_F(FontFolderReset, PastThePoolTheLeastRecentlyUsedFaceIsReused) {
    auto lib = freshLibrary();
    ASSERT_TRUE(lib->available());
    const std::vector<Uint32> regular = drawn(lib->font(false, 40), "Gold 1234"); // the face opened ahead, set to 40
    ASSERT_NE(lib->font(true, 30), nullptr);
    const std::vector<Uint32> bold = drawn(lib->font(true, 40), "Gold 1234"); // a face opened at 40
    ASSERT_FALSE(regular.empty());
    ASSERT_FALSE(bold.empty());
    ASSERT_NE(regular, bold);
    const long before = lib->sizeChanges();
    for (int size = 41; size < 41 + FontLibrary::kMaxFaces; ++size) ASSERT_NE(lib->font(true, size), nullptr);
    EXPECT_EQ(lib->facesOpen(), FontLibrary::kMaxFaces);
    EXPECT_EQ(lib->sizeChanges(), before + FontLibrary::kMaxFaces);
    // The newest sizes are all still held.
    for (int size = 42; size < 41 + FontLibrary::kMaxFaces; ++size) ASSERT_NE(lib->font(true, size), nullptr);
    EXPECT_EQ(lib->sizeChanges(), before + FontLibrary::kMaxFaces);
    // Both 40s were pushed out: the bold one comes back on a face opened at 41, the regular one
    // on a face opened for it in place of a bold one.
    EXPECT_EQ(drawn(lib->font(true, 40), "Gold 1234"), bold);
    EXPECT_EQ(drawn(lib->font(false, 40), "Gold 1234"), regular);
    EXPECT_EQ(lib->sizeChanges(), before + FontLibrary::kMaxFaces + 2);
    EXPECT_EQ(lib->facesOpen(), FontLibrary::kMaxFaces);
}

// A font file that is missing, empty or not a font: one line naming the package, no text, no crash.
TEST_F(FontFolderReset, DamagedFontFilesAreRefusedWithOneLine) {
    const TempDir dir("sd-fonts");
    const std::string real = FontLibrary::fontPath(false);
    struct Case {
        const char* name;
        const char* bytes; // null: no such file
    } cases[] = {{"missing", nullptr}, {"empty", ""}, {"not a font", "this is not a font file at all"}};
    for (const Case& c : cases) {
        dir.clear();
        if (c.bytes) {
            ASSERT_TRUE(writeFile(dir.file("DejaVuSans-Bold.ttf"), c.bytes)) << c.name;
        }
        std::filesystem::copy_file(real, dir.file("DejaVuSans.ttf"));
        sd::LogCapture log;
        auto lib = freshLibrary(dir.path);
        EXPECT_FALSE(lib->available()) << c.name;
        EXPECT_EQ(lib->font(true, 20), nullptr) << c.name;
        EXPECT_EQ(lib->font(false, 20), nullptr) << c.name;
        EXPECT_EQ(lib->facesOpen(), 0) << c.name;
        EXPECT_EQ(log.count("text cannot be drawn"), 1) << c.name;
        EXPECT_EQ(log.count("fonts-dejavu-core"), 1) << c.name;
    }
}
