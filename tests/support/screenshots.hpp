#pragma once
// Screenshots for tests: where to write them (SPLASHDOWN_SCREENSHOT_DIR to keep them, else the
// harness's data folder) and a cheap check that a picture shows something.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PlayHarness;
namespace sd {
class RenderSystem;
}

std::string screenshotPath(const PlayHarness& harness, const std::string& name);
// Distinct colours on a coarse grid: a blank or single-colour frame has one or two.
size_t distinctColours(const std::string& pngPath);

// The program's frame drawn offscreen at an output size, read back for pixel checks.
class FramePicture {
public:
    FramePicture(int width = 540, int height = 960);
    ~FramePicture();
    bool ready() const { return m_render != nullptr; }
    // Draws the frame as it stands; the pixels of a canvas rectangle (rows top down), as 0xRRGGBB.
    std::vector<uint32_t> pixels(PlayHarness& harness, float x, float y, float w, float h);
    // The same for a rectangle of output pixels (top left origin), letterbox bars included.
    std::vector<uint32_t> outputPixels(PlayHarness& harness, int x, int y, int w, int h);
    // Where the canvas sits in the output, in output pixels (after a draw).
    struct Area {
        int x, y, w, h;
    };
    Area canvasArea() const;
    // How the last draw went: -1 drawn whole, else the number of changed areas drawn again.
    int lastChangedAreas() const;

private:
    std::unique_ptr<sd::RenderSystem> m_render;
};

// The mean colour of pixels, as 0xRRGGBB.
uint32_t meanColour(const std::vector<uint32_t>& px);
// Mean brightness (0 to 255) of pixels.
float brightness(const std::vector<uint32_t>& px);
// The largest channel difference and the mean of the per-pixel largest differences.
struct PixelDifference {
    int most = 0;
    float mean = 0;
};
PixelDifference difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
