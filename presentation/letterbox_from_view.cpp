/*
 * Builds a column of colours from the top of the view to its bottom and hands it to the camera as
 * its letterbox. Each frame samples the backdrops first, then lays the top veil, the bottom cover
 * and the full-canvas veils over the samples. That order matters, because each layer blends with
 * or replaces what the earlier ones left.
 */
#include "presentation/letterbox_from_view.hpp"

#include <algorithm>

namespace {

// The result is opaque whatever the inputs' alpha, so `t` alone carries the strength of a veil.
sd::Color mix(sd::Color a, sd::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The gradient's colour at `t`, 0 at its top and 1 at its bottom.
sd::Color along(const std::vector<sd::GradientStop>& stops, float t) {
    // The stops must be in ascending order of `t`; a position before the first or after the last
    // takes that end's colour.
    if (stops.empty()) return {};
    if (t <= stops.front().t) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            return mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].t) / span : 1);
        }
    return stops.back().color;
}

} // namespace

sd::Color LetterboxFromView::colourAt(float y, sd::Color fallback) const {
    for (const auto& ref : backdrops) {
        const sd::SpriteRenderer* s = ref.get();
        if (!s || !s->isActiveAndEnabled() || s->gradient.empty()) continue;
        float centre = s->transform().position().y, half = s->size.y * 0.5f * s->transform().lossyScale().y;
        // Skipping an extent of zero or less also keeps the division below from dividing by zero.
        if (half <= 0 || y > centre + half || y < centre - half) continue;
        // World height grows upwards but the gradient runs downwards: with centre 10 and half 20,
        // y = 25 gives (30 - 25) / 40 = 0.125, near the top.
        return along(s->gradient, (centre + half - y) / (2 * half));
    }
    return fallback;
}

void LetterboxFromView::start() { m_camera = getComponent<sd::Camera>(); }

void LetterboxFromView::lateUpdate() {
    sd::Camera* cam = m_camera;
    if (!cam) return;
    sd::Vec2 c = cam->viewCentre();
    float half = cam->orthographicSize();
    m_colours.resize(kSamples);
    for (int i = 0; i < kSamples; ++i)
        m_colours[size_t(i)] = colourAt(c.y + half - 2 * half * float(i) / float(kSamples - 1), cam->backgroundColor());
    if (const sd::SceneObject* veil = topVeilOn.get(); veil && veil->activeInHierarchy())
        for (int i = 0; i < kSamples && i < kTopVeilSamples; ++i) {
            // The veil's weight falls by a quarter per sample: 1, 0.75, 0.5 and 0.25 times its
            // alpha.
            float fade = topVeil.a * (1 - float(i) / float(kTopVeilSamples));
            m_colours[size_t(i)] = mix(m_colours[size_t(i)], topVeil, fade);
        }
    if (const sd::SceneObject* cover = bottomCover.get(); cover && cover->activeInHierarchy())
        m_colours.back() = m_colours[size_t(kSamples - 2)] = bottomCoverColour;
    if (const sd::SceneObject* root = canvas.get())
        for (const sd::SceneObject* child : root->children()) {
            // An inactive child hides its whole branch, so its own children are not looked at
            // either.
            if (!child->activeSelf()) continue;
            veil(*child);
            for (const sd::SceneObject* grandchild : child->children())
                if (grandchild->activeSelf()) veil(*grandchild);
        }
    cam->setLetterbox(m_colours);
}

void LetterboxFromView::veil(const sd::SceneObject& o) {
    const auto* image = o.getComponent<sd::UIImage>();
    if (!image || !image->enabled() || image->shape != sd::ImageShape::Rect || image->size.x < sd::kCanvasWidth ||
        image->size.y < sd::kCanvasHeight)
        return;
    sd::Color c = image->color();
    if (c.a <= 0) return;
    // All samples are tinted alike, and stacked veils compound in the order they are visited.
    for (sd::Color& sample : m_colours) sample = mix(sample, c, c.a);
}
