#include "engine/render/font_library.hpp"

#include "engine/core/log.hpp"

#include "engine/render/ttf_library.hpp"

#include <filesystem>

namespace sd {

namespace {
#ifdef __EMSCRIPTEN__
constexpr const char* kDebianFontDir = "/fonts"; // packed with the page, cut to the game's characters
#else
constexpr const char* kDebianFontDir = "/usr/share/fonts/truetype/dejavu";
#endif

// The program's font folder; read on the fonts' thread.
std::mutex s_folderMutex;
std::string s_folder;
}

std::shared_ptr<FontLibrary> FontLibrary::shared() {
    static std::weak_ptr<FontLibrary> s_library;
    if (auto lib = s_library.lock()) return lib;
    std::shared_ptr<FontLibrary> lib(new FontLibrary());
    s_library = lib;
    return lib;
}

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
    if (m_opener.joinable()) m_opener.join();
    if (m_regular) ttfLibrary()->closeFont(m_regular);
    if (m_bold) ttfLibrary()->closeFont(m_bold);
    if (m_ttfStarted) ttfLibrary()->quit();
}

void FontLibrary::setFontFolder(const std::string& folder) {
    std::lock_guard lock(s_folderMutex);
    s_folder = folder;
}

std::string FontLibrary::fontPath(bool bold) {
    std::string dir;
    {
        std::lock_guard lock(s_folderMutex);
        dir = s_folder.empty() ? kDebianFontDir : s_folder;
    }
    return dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

void FontLibrary::openInBackground() {
    if (!m_opener.joinable()) m_opener = startWorker("fonts", [this] { open(); });
}

bool FontLibrary::open() {
    std::call_once(m_opened, [this] { openFaces(); });
    return m_regular && m_bold;
}

void FontLibrary::openFaces() {
    const TtfLibrary* ttf = ttfLibrary();
    if (!ttf) return;
    if (ttf->init() != 0) {
        Log::error(std::string("text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
        return;
    }
    m_ttfStarted = true;
    std::string regular = fontPath(false), bold = fontPath(true);
    if (!std::filesystem::exists(regular) || !std::filesystem::exists(bold)) {
        Log::error("text cannot be drawn: the font DejaVu Sans is missing (looked for " + regular + " and " + bold +
                   "); install Debian's fonts-dejavu-core");
        return;
    }
    m_regular = ttf->openFont(regular.c_str(), 32);
    m_bold = ttf->openFont(bold.c_str(), 32);
    if (!m_regular || !m_bold) {
        Log::error(std::string("text cannot be drawn: DejaVu Sans does not open: ") + TTF_GetError() +
                   " (Debian's fonts-dejavu-core has the files)");
        if (m_regular) ttf->closeFont(m_regular);
        if (m_bold) ttf->closeFont(m_bold);
        m_regular = m_bold = nullptr;
        return;
    }
    ttf->setFontHinting(m_regular, TTF_HINTING_LIGHT);
    ttf->setFontHinting(m_bold, TTF_HINTING_LIGHT);
}

bool FontLibrary::available() { return open(); }

TTF_Font* FontLibrary::font(bool bold, int pixelSize) {
    if (!open()) return nullptr;
    TTF_Font* f = bold ? m_bold : m_regular;
    // Setting a face's size empties its glyph cache even when the size does not change, so it is
    // set only on a change: a text measured and then drawn at one size loads its glyphs once.
    int& current = bold ? m_boldSize : m_regularSize;
    int size = pixelSize < 1 ? 1 : pixelSize;
    if (current != size) {
        if (ttfLibrary()->setFontSize(f, size) != 0) {
            current = 0;
            return nullptr;
        }
        current = size;
    }
    return f;
}

} // namespace sd
