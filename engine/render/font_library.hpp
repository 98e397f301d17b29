#pragma once
// FontLibrary: the game's one font family, DejaVu Sans regular and bold, opened on first use.
// Looks in the folder the program names (setFontFolder), then Debian's font folder. When the files are missing it says so
// once (naming the package to install) and texts draw nothing; the game keeps running.
//
// Each file is read into memory once, as far as the faces need it, and every face is opened
// from that memory, so drawing does not read the file. A face holds one pixel size: the
// renderer empties a face's glyph cache when its size is changed, and a play draws several
// sizes each frame. The faces of both weights share a small pool; past it, the least recently
// used face is set to the new size.
#include "engine/platform/worker_thread.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace sd {

class FontFile; // a font file's bytes, read as the faces need them
class GlyphLines;

class FontLibrary {
public:
    // About 190 KB each once shaped (the shaper copies the font's layout tables per face). A
    // play's frames draw two bold sizes each and now and then a third or a fourth: four faces
    // set a size about 13 times a second there (two or three a frame with one face per weight).
    static constexpr int kMaxFaces = 4;

    // One library per process, alive while someone holds it (SDL_ttf is started and stopped with it).
    static std::shared_ptr<FontLibrary> shared();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;

    // Opens the faces on a thread of their own (reading and parsing them is a good part of the
    // first frame); the first text waits for it if it is not done.
    void openInBackground();
    // The face at this pixel size, or null when the font is missing. Valid until the next call.
    TTF_Font* font(bool bold, int pixelSize);
    bool available();
    // One-line texts from cached glyphs, opened with the faces; null where they cannot be had
    // (then every text is rendered whole).
    GlyphLines* glyphLines();

    // Faces open now, and how many times a face was opened or set to another size (each time,
    // its glyphs are loaded anew).
    int facesOpen() const;
    long sizeChanges() const { return m_sizeChanges; }
    // Reads from the font files so far.
    long fileReads() const;

    static std::string fontPath(bool bold);
    // A folder looked in instead of Debian's (empty: none); set before the first text is drawn.
    static void setFontFolder(const std::string& folder);

private:
    struct Face {
        TTF_Font* font = nullptr;
        bool bold = false;
        int size = 0;
        uint64_t lastUsed = 0; // 0: opened ahead and not asked for yet, so the next size of its weight takes it
    };

    FontLibrary();
    bool open();
    void openFaces();
    TTF_Font* openFace(bool bold, int pixelSize);

    bool m_ttfStarted = false;
    bool m_ready = false; // both files read and a face of each opened
    std::once_flag m_opened;
    WorkerThread m_opener;
    std::unique_ptr<FontFile> m_files[2]; // regular, bold
    std::unique_ptr<GlyphLines> m_lines;
    Face m_faces[kMaxFaces];
    uint64_t m_clock = 0;
    long m_sizeChanges = 0;
};

} // namespace sd
