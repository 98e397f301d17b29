#pragma once
// SkyTextLine: keeps a sky text on one line (smaller than `fullSize` for a long text, so it fits
// the view) and shows it only once the craft has climbed past it: the band above the craft
// belongs to the feedback texts, the ring and its grade sit just below it, and higher up
// ClearOfHud keeps the readouts clear (it runs after this one).
#include "engine/core/core.hpp"
#include "presentation/presentation_only.hpp"

#include <cstddef>

namespace sd { class WorldText; }
class Player;

class SkyTextLine : public sd::Behaviour<SkyTextLine>, public PresentationOnly {
public:
    // One line that fits the view (about 9.5 units wide) with a margin; the bold face's average
    // glyph is about 0.6 of its size.
    static constexpr float kLineWidth = 8.6f, kGlyphWidth = 0.6f;
    static constexpr float kClearBelowCraft = 2.2f; // world units: under the timing ring and its grade

    sd::Ref<Player> player;
    float fullSize = 0.42f;

    SkyTextLine() { setExecutionOrder(9500); }
    void start() override;
    void lateUpdate() override;

private:
    sd::WorldText* m_text = nullptr;
    sd::Color m_base;
    size_t m_length = size_t(-1);
};
