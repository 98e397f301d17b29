#pragma once
// Renderer: base of every component that draws in the world (sprites, world texts, particles).
// The render system draws the live ones through the main camera, lowest sortingOrder first; ties
// go farther z first, then creation order. worldBounds lets the system skip what is off view.
#include "engine/core/component.hpp"
#include "engine/render/draw.hpp"

#include <cstdint>

namespace sd {

struct WorldBounds {
    Vec2 min, max;
};

class Renderer : public Component {
public:
    Renderer();
    Renderer(const Renderer& other);
    ~Renderer() override;

    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int order) { m_sortingOrder = order; }
    uint64_t creationSequence() const { return m_sequence; }

    // Draws with `draw`'s transform set to world -> output pixels.
    virtual void drawWorld(Draw& draw) = 0;
    // The world area the drawing covers; false when unknown (never culled).
    virtual bool worldBounds(WorldBounds& out) const {
        (void)out;
        return false;
    }

    // The output rows [top, bottom) this renderer covers opaquely across the whole viewport width
    // (sky and sea layers); the background is not filled under them. False when it does not.
    virtual bool opaqueRows(const Affine& worldToOutput, const RectF& viewport, float& top, float& bottom) const {
        (void)worldToOutput;
        (void)viewport;
        (void)top;
        (void)bottom;
        return false;
    }

    // For a redraw of changes only (changed_areas.hpp): a key of everything that decides this
    // renderer's pixels but its world transform, 0 when they may change every frame; and whether
    // a clip may cut what it draws (resampled copies of images sample differently when clipped).
    virtual uint64_t lookKey() const { return 0; }
    // The world area the drawing covers, as tight as the renderer can tell; false when unknown.
    virtual bool lookBounds(WorldBounds& out) const { return worldBounds(out); }
    virtual bool clipSafe() const { return false; }
    // For a look key of 0: where its pixels may differ from one frame to the next while the
    // renderer stays put (a wave crest over a band that is solid below it); false: anywhere in
    // lookBounds.
    virtual bool changeBounds(WorldBounds& out) const {
        (void)out;
        return false;
    }
    // Whether what it draws lands on whole output pixels, placed where the object's origin rounds
    // to (Draw::beginSnappedLayer): its look then changes only when that pixel does.
    virtual bool snapsToPixels() const { return false; }

    void awake() override;
    void onDestroy() override;

    // Affine of this object's transform (position, z angle, scale) in world units.
    Affine worldAffine() const;

private:
    int m_sortingOrder = 0;
    uint64_t m_sequence;
};

} // namespace sd
