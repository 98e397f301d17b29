#pragma once
// FontLibrary: the game's one font family, DejaVu Sans regular and bold, opened on first use.
// Looks in the folder the program names (setFontFolder), then Debian's font folder. When the files are missing it says so
// once (naming the package to install) and texts draw nothing; the game keeps running.
#include "engine/platform/worker_thread.hpp"

#include <memory>
#include <mutex>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace sd {

class FontLibrary {
public:
    // One library per process, alive while someone holds it (SDL_ttf is started and stopped with it).
    static std::shared_ptr<FontLibrary> shared();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;

    // Opens the faces on a thread of their own (reading and parsing them is a good part of the
    // first frame); the first text waits for it if it is not done.
    void openInBackground();
    // The face at this pixel size, or null when the font is missing.
    TTF_Font* font(bool bold, int pixelSize);
    bool available();

    static std::string fontPath(bool bold);
    // A folder looked in instead of Debian's (empty: none); set before the first text is drawn.
    static void setFontFolder(const std::string& folder);

private:
    FontLibrary();
    bool open();
    void openFaces();

    bool m_ttfStarted = false;
    std::once_flag m_opened;
    WorkerThread m_opener;
    TTF_Font* m_regular = nullptr;
    TTF_Font* m_bold = nullptr;
    int m_regularSize = 0, m_boldSize = 0; // what each face is set to; 0: not known
};

} // namespace sd
