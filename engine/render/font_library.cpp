#include "engine/render/font_library.hpp"

#include "engine/core/log.hpp"

#include "engine/render/glyph_lines.hpp"
#include "engine/render/ttf_library.hpp"

#include <SDL.h>

#include <algorithm>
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

// A font file's bytes, read once each: the first read of a block of it fills that block of a
// buffer of the file's length, whose other pages the system has not handed out yet. So only what
// the faces read is memory (a mapping of the file would map it 64 KB at a time), and once a
// text's glyphs are in, drawing it reads nothing from the file. Whole tables, read when a face
// opens, go straight to the reader.
class FontFile {
public:
    static constexpr size_t kBlock = 4096;
    // Reads this long are whole tables (outlines, metrics, layout), which the rasteriser and the
    // shaper copy for themselves when a face opens; a glyph's outline is a few hundred bytes.
    static constexpr size_t kWholeTable = 2 * kBlock;
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    ~FontFile();
    bool load(const std::string& path, std::string& error);
    bool fetch(size_t offset, size_t length);
    // Straight from the file, past the blocks, unless they hold it all already.
    bool readInto(void* out, size_t offset, size_t length);
    // A reader of the bytes for one face, which closes it.
    SDL_RWops* reader();

    unsigned char* bytes = nullptr;
    size_t size = 0;
    long reads = 0;

private:
    int m_fd = -1;
    bool m_mapped = false; // bytes is an anonymous mapping, else from new[]
    std::unique_ptr<bool[]> m_present; // per block
};

bool FontFile::load(const std::string& path, std::string& error) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (st.st_size <= 0) {
        error = "the file is empty";
        return false;
    }
    size = size_t(st.st_size);
#ifndef __EMSCRIPTEN__
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) {
        bytes = static_cast<unsigned char*>(pages);
        m_mapped = true;
    }
#endif
    if (!bytes) bytes = new (std::nothrow) unsigned char[size];
    m_present.reset(new (std::nothrow) bool[(size + kBlock - 1) / kBlock]());
    if (!bytes || !m_present) {
        error = "out of memory";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page's fonts are cut to the game's characters, a few dozen KB: read whole.
    if (!fetch(0, size)) {
        error = std::strerror(errno);
        return false;
    }
#endif
    return true;
}

bool FontFile::fetch(size_t offset, size_t length) {
    if (length == 0) return true;
    const size_t last = (offset + length - 1) / kBlock;
    for (size_t block = offset / kBlock; block <= last; ++block) {
        if (m_present[block]) continue;
        // The run of missing blocks from here, in one read.
        size_t end = block;
        while (end + 1 <= last && !m_present[end + 1]) ++end;
        const size_t from = block * kBlock, to = std::min(size, (end + 1) * kBlock);
        for (size_t at = from; at < to;) {
            ssize_t n = ::pread(m_fd, bytes + at, to - at, off_t(at));
            ++reads;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += size_t(n);
        }
        std::fill(m_present.get() + block, m_present.get() + end + 1, true);
        block = end;
    }
    return true;
}

bool FontFile::readInto(void* out, size_t offset, size_t length) {
    bool held = true;
    for (size_t block = offset / kBlock; held && block <= (offset + length - 1) / kBlock; ++block) held = m_present[block];
    if (held) {
        std::memcpy(out, bytes + offset, length);
        return true;
    }
    auto* to = static_cast<unsigned char*>(out);
    for (size_t done = 0; done < length;) {
        ssize_t n = ::pread(m_fd, to + done, length - done, off_t(offset + done));
        ++reads;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

namespace {
// An SDL reader over a FontFile: the file in hidden.unknown.data1, the position in data2.
FontFile& fileOf(SDL_RWops* rw) { return *static_cast<FontFile*>(rw->hidden.unknown.data1); }
size_t positionOf(SDL_RWops* rw) { return size_t(reinterpret_cast<uintptr_t>(rw->hidden.unknown.data2)); }
void setPosition(SDL_RWops* rw, size_t at) { rw->hidden.unknown.data2 = reinterpret_cast<void*>(uintptr_t(at)); }

Sint64 SDLCALL readerSize(SDL_RWops* rw) { return Sint64(fileOf(rw).size); }

Sint64 SDLCALL readerSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(positionOf(rw)) : Sint64(fileOf(rw).size);
    const Sint64 to = base + offset;
    if (to < 0 || to > Sint64(fileOf(rw).size)) return SDL_SetError("seek outside the font file");
    setPosition(rw, size_t(to));
    return to;
}

size_t SDLCALL readerRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    FontFile& file = fileOf(rw);
    const size_t at = positionOf(rw);
    if (size == 0) return 0;
    count = std::min(count, (file.size - at) / size);
    const size_t length = count * size;
    if (length >= FontFile::kWholeTable) {
        // A table read whole, which the reader keeps a copy of: not kept twice.
        if (!file.readInto(out, at, length)) {
            SDL_SetError("the font file could not be read: %s", std::strerror(errno));
            return 0;
        }
        setPosition(rw, at + length);
        return count;
    }
    if (!file.fetch(at, length)) {
        SDL_SetError("the font file could not be read: %s", std::strerror(errno));
        return 0;
    }
    std::memcpy(out, file.bytes + at, length);
    setPosition(rw, at + length);
    return count;
}

size_t SDLCALL readerWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int SDLCALL readerClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
} // namespace

SDL_RWops* FontFile::reader() {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = readerSize;
    rw->seek = readerSeek;
    rw->read = readerRead;
    rw->write = readerWrite;
    rw->close = readerClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = this;
    rw->hidden.unknown.data2 = nullptr;
    return rw;
}

FontFile::~FontFile() {
    if (m_mapped) ::munmap(bytes, size);
    else delete[] bytes;
    if (m_fd >= 0) ::close(m_fd);
}

std::shared_ptr<FontLibrary> FontLibrary::shared() {
    static std::weak_ptr<FontLibrary> s_library;
    if (auto lib = s_library.lock()) return lib;
    std::shared_ptr<FontLibrary> lib(new FontLibrary());
    s_library = lib;
    return lib;
}

FontLibrary::FontLibrary() = default;

long FontLibrary::fileReads() const {
    long n = 0;
    for (const auto& file : m_files) n += file ? file->reads : 0;
    return n;
}

FontLibrary::~FontLibrary() {
    if (m_opener.joinable()) m_opener.join();
    m_lines.reset(); // reads from the files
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
    SDL_RWops* source = m_files[bold ? 1 : 0]->reader();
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
        m_files[weight] = std::make_unique<FontFile>();
        if (!m_files[weight]->load(path, error)) {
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
    m_lines = GlyphLines::open(m_files[0]->reader(), m_files[1]->reader());
    // Its first line reads the shaper's tables and the glyphs of the first texts: done here.
    if (m_lines)
        for (bool bold : {false, true}) m_lines->layout(bold, kOpeningSize, "0123456789", 0);
}

bool FontLibrary::available() { return open(); }

GlyphLines* FontLibrary::glyphLines() { return open() ? m_lines.get() : nullptr; }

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
