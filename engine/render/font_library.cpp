#include "engine/render/font_library.hpp"

#include "engine/core/log.hpp"

#include "engine/render/ttf_library.hpp"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The size the faces are opened at ahead of the first text; the first size asked for takes them.
constexpr int kOpeningSize = 32;
}

bool FontLibrary::FontFile::load(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        error = st.st_size <= 0 ? "the file is empty" : std::strerror(errno);
        ::close(fd);
        return false;
    }
    size = size_t(st.st_size);
    void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (pages != MAP_FAILED) {
        data = pages;
        mapped = true;
        ::close(fd);
        return true;
    }
    // No mapping to be had: the bytes are read into memory once instead.
    copy.reset(new (std::nothrow) unsigned char[size]);
    size_t got = 0;
    while (copy && got < size) {
        ssize_t n = ::read(fd, copy.get() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (!copy || got < size) {
        error = copy ? "the file could not be read whole" : "out of memory";
        copy.reset();
        size = 0;
        return false;
    }
    data = copy.get();
    return true;
}

FontLibrary::FontFile::~FontFile() {
    if (mapped) ::munmap(const_cast<void*>(data), size);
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
    for (Face& f : m_faces)
        if (f.font) ttfLibrary()->closeFont(f.font);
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
    return m_ready;
}

TTF_Font* FontLibrary::openFace(bool bold, int pixelSize) {
    const TtfLibrary* ttf = ttfLibrary();
    const FontFile& file = m_files[bold ? 1 : 0];
    SDL_RWops* source = SDL_RWFromConstMem(file.data, int(file.size));
    if (!source) return nullptr;
    TTF_Font* font = ttf->openFontRw(source, 1, pixelSize);
    if (font) ttf->setFontHinting(font, TTF_HINTING_LIGHT);
    return font;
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
    std::string error;
    for (int weight = 0; weight < 2; ++weight) {
        const std::string& path = weight ? bold : regular;
        if (!m_files[weight].load(path, error)) {
            Log::error("text cannot be drawn: " + path + " cannot be read: " + error +
                       " (Debian's fonts-dejavu-core has the files)");
            return;
        }
    }
    // Slots 0 and 1: a face of each weight, so open() can tell the font works.
    for (int weight = 0; weight < 2; ++weight) {
        m_faces[weight] = {openFace(weight == 1, kOpeningSize), weight == 1, kOpeningSize, 0};
        if (!m_faces[weight].font) {
            Log::error(std::string("text cannot be drawn: DejaVu Sans does not open: ") + TTF_GetError() +
                       " (Debian's fonts-dejavu-core has the files)");
            for (Face& f : m_faces) {
                if (f.font) ttf->closeFont(f.font);
                f = {};
            }
            return;
        }
    }
    m_ready = true;
}

bool FontLibrary::available() { return open(); }

int FontLibrary::facesOpen() const {
    int n = 0;
    for (const Face& f : m_faces) n += f.font ? 1 : 0;
    return n;
}

TTF_Font* FontLibrary::font(bool bold, int pixelSize) {
    if (!open()) return nullptr;
    const int size = pixelSize < 1 ? 1 : pixelSize;
    ++m_clock;
    Face* spare = nullptr;  // opened ahead at another size and not asked for yet
    Face* empty = nullptr;
    Face* oldest = nullptr;
    for (Face& f : m_faces) {
        if (!f.font) {
            if (!empty) empty = &f;
            continue;
        }
        if (f.bold == bold && f.size == size) {
            f.lastUsed = m_clock;
            return f.font;
        }
        if (f.bold == bold && f.lastUsed == 0) spare = &f;
        if (!oldest || f.lastUsed < oldest->lastUsed) oldest = &f;
    }
    const TtfLibrary* ttf = ttfLibrary();
    Face* face = spare ? spare : empty ? empty : oldest;
    ++m_sizeChanges;
    if (face->font && face->bold == bold) {
        if (ttf->setFontSize(face->font, size) != 0) {
            ttf->closeFont(face->font);
            *face = {};
            return nullptr;
        }
    } else {
        // A face of the other weight, or none yet: this slot gets a face of its own.
        if (face->font) ttf->closeFont(face->font);
        *face = {openFace(bold, size), bold, size, 0};
        if (!face->font) return nullptr;
    }
    face->size = size;
    face->lastUsed = m_clock;
    return face->font;
}

} // namespace sd
