#pragma once
// ScreenLayer: base of what the render system draws over the world in canvas space (the UI's
// canvases). Layers draw after every world renderer, lowest sortingOrder first, then in the
// order they woke.
#include "engine/core/component.hpp"
#include "engine/render/changed_areas.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/viewport.hpp"

#include <cstdint>

namespace sd {

class ScreenLayer : public Component {
public:
    ScreenLayer();
    ScreenLayer(const ScreenLayer& other);
    ~ScreenLayer() override;

    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int order) { m_sortingOrder = order; }
    uint64_t creationSequence() const { return m_sequence; }

    virtual void drawScreen(Draw& draw, const Viewport& viewport) = 0;

    // For a redraw of changes only (changed_areas.hpp): adds a look for each thing drawScreen
    // draws, in its order; false when the layer cannot tell (its frames are drawn whole). Then
    // drawScreenPart draws, of those, the ones whose look, from `first` on, overlaps `area`.
    virtual bool addLooks(Draw& draw, const Viewport& viewport, ChangedAreas& out) {
        (void)draw;
        (void)viewport;
        (void)out;
        return false;
    }
    virtual void drawScreenPart(Draw& draw, const Viewport& viewport, const Look* first, const PixelRect& area) {
        (void)first;
        (void)area;
        drawScreen(draw, viewport);
    }

    void awake() override;
    void onDestroy() override;

private:
    int m_sortingOrder = 0;
    uint64_t m_sequence;
};

} // namespace sd
