#pragma once
// ScreenLayer: base of what the render system draws over the world in canvas space (the UI's
// canvases). Layers draw after every world renderer, lowest sortingOrder first, then in the
// order they woke.
#include "engine/core/component.hpp"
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

    void awake() override;
    void onDestroy() override;

private:
    int m_sortingOrder = 0;
    uint64_t m_sequence;
};

} // namespace sd
