/*
 * Steps the live emitters and animators, then turns the main camera's view and the screen layers
 * into one frame on the back end. render() calls drawFrame(), which fits the viewport, gathers and
 * sorts what shows, and then either lets drawChanges() repaint the changed areas or paints
 * everything in order: bars, background, renderers, screen layers. The viewport and the gathered
 * lists are rebuilt each frame and read by the later steps, so they must come first. Renderers and
 * layers draw through m_draw, which is flushed before the frame is presented; bars and background
 * are filled on the back end directly.
 */
#include "engine/render/render_system.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/changed_areas.hpp"
#include "engine/render/particle_emitter.hpp"
#include "engine/render/registry.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_layer.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {
// The registries are shared by the whole process, so an item may be asleep, disabled or owned by
// another engine; only those that pass all three tests are stepped or drawn.
template <class T>
bool liveIn(const T* c, const Engine& engine) {
    return c->awoken() && c->isActiveAndEnabled() && &c->scene().engine() == &engine;
}
} // namespace

// A null back end becomes a NullBackend, so the other methods use m_backend unchecked. m_draw is
// built from *m_backend, so m_backend has to be declared before it in the class.
RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullBackend>()),
      m_draw(std::make_unique<Draw>(*m_backend)) {
    m_renderers.reserve(512);
    m_screens.reserve(8);
    m_covers.reserve(16);
}

RenderSystem::~RenderSystem() {
    // The Draw was built on a reference to the back end, so it goes first.
    m_draw.reset();
    m_backend.reset();
}

RenderSystem* RenderSystem::current() {
    Engine* e = Engine::current();
    return e ? e->system<RenderSystem>() : nullptr;
}

// Emitters choose between scaled and unscaled time, while animators get the scaled step. The loops
// walk the registries' own vectors, so adding or removing a component of that kind during its step
// would invalidate the iterators.
void RenderSystem::animate(Engine& engine, float dt, float unscaledDt) {
    m_engine = &engine;
    for (ParticleEmitter* p : Registry<ParticleEmitter>::items())
        if (liveIn(p, engine)) p->simulate(p->settings.unscaledTime ? unscaledDt : dt);
    for (Animator* a : Registry<Animator>::items())
        if (liveIn(a, engine)) a->advance(dt);
}

void RenderSystem::render(Engine& engine) {
    m_engine = &engine;
    // Nothing shows while the app is away (minimised, in the background).
    if (!m_backend->drawsAnything() || engine.appPaused()) {
        if (m_changes) m_changes->forget();
        return;
    }
    drawFrame(engine);
    // After a whole frame drawFrame() leaves -1 here; after a partial one it leaves the number of
    // areas, where 0 means the same frame again.
    if (m_changedAreas >= 0) m_backend->presentChanged(m_areas.data(), int(m_areas.size()));
    else m_backend->present();
    if (m_presented) m_presented();
}

// Draws a frame without presenting it, so that render() and saveScreenshot() can share it.
void RenderSystem::drawFrame(Engine& engine) {
    m_engine = &engine;
    Vec2 out = m_backend->outputSize();
    m_viewport = Viewport::fit(out.x, out.y);
    m_backend->beginFrame();
    ++m_frames;
    Camera* cam = Camera::main(engine);
    gather(engine, cam);
    m_changedAreas = -1;
    // When drawChanges() returns false the frame is painted whole below. That path has to fill the
    // bars and the background itself, because beginFrame() clears nothing.
    if (cam && cam->redrawsChangesOnly() && drawChanges(*cam)) {
        m_draw->flush();
        return;
    }
    drawBars(cam);
    m_draw->setClip({m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h});
    drawWorld(cam);
    drawScreens();
    m_draw->flush();
}

// The letterbox outside the 9:16 area (nothing when the window has the canvas's aspect): the
// main camera's colours of its view's edges when it has them, the render system's own else.
void RenderSystem::drawBars(const Camera* cam) {
    const Viewport& v = m_viewport;
    float right = v.x + v.w, bottom = v.y + v.h;
    // A single colour is treated as a list of one, so the code below needs no case of its own for
    // it.
    const Color* colours = &m_letterbox;
    size_t count = 1;
    if (cam && !cam->letterbox().empty()) {
        colours = cam->letterbox().data();
        count = cam->letterbox().size();
    }
    // These strips are only as wide as the view; the corners are left to the side strips.
    const RectF ends[2] = {{v.x, 0, v.w, v.y}, {v.x, bottom, v.w, v.outputHeight - bottom}};
    if (ends[0].w > 0 && ends[0].h > 0) m_backend->fillRect(ends[0], colours[0]);
    if (ends[1].w > 0 && ends[1].h > 0) m_backend->fillRect(ends[1], colours[count - 1]);
    // The sides: beside the view each colour stands at its height, blended between in bands
    // fine enough to read as smooth; above and below the view, those of its ends.
    const RectF sides[2] = {{0, 0, v.x, v.outputHeight}, {right, 0, v.outputWidth - right, v.outputHeight}};
    const int bands = count == 1 ? 1 : 64;
    for (const RectF& b : sides) {
        if (b.w <= 0 || b.h <= 0) continue;
        if (v.y > 0) m_backend->fillRect({b.x, 0, b.w, v.y}, colours[0]);
        if (bottom < v.outputHeight) m_backend->fillRect({b.x, bottom, b.w, v.outputHeight - bottom}, colours[count - 1]);
        for (int i = 0; i < bands; ++i) {
            // A band ends on the same rounded row the next one starts on, so they meet with no gap
            // or overlap.
            float y0 = std::floor(v.y + v.h * float(i) / float(bands)), y1 = std::floor(v.y + v.h * float(i + 1) / float(bands));
            // Places the middle of the band along the list of colours: with 3 colours, band 48 of
            // 64 gives 48.5 / 64 * 2 = 1.516, so it is 0.516 of the way from the second colour to
            // the third.
            float at = bands == 1 ? 0 : (float(i) + 0.5f) / float(bands) * float(count - 1);
            size_t k = std::min(size_t(at), count - 1), next = std::min(k + 1, count - 1);
            float t = at - float(k);
            const Color &a = colours[k], &c = colours[next];
            m_backend->fillRect({b.x, y0, b.w, y1 - y0},
                                {a.r + (c.r - a.r) * t, a.g + (c.g - a.g) * t, a.b + (c.b - a.b) * t, a.a + (c.a - a.a) * t});
        }
    }
}

// The camera's background, only in the rows no opaque full-width layer covers: each full-screen
// pass costs about as much as copying the whole frame.
void RenderSystem::drawBackground(const Affine& world, Color background) {
    RectF vp{m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h};
    m_covered.clear();
    for (Renderer* r : m_renderers) {
        float top = 0, bottom = 0;
        if (r->opaqueRows(world, vp, top, bottom)) m_covered.emplace_back(top, bottom);
    }
    // Sorted by top row, the covers need one pass, with y as the first row not yet dealt with. In
    // a view of rows 0 to 1000 with covers 300-600 and 500-800, the fills are 0-300 and 800-1000;
    // the overlap adds none.
    std::sort(m_covered.begin(), m_covered.end());
    float y = vp.y;
    for (auto [top, bottom] : m_covered) {
        if (top > y) m_backend->fillRect({vp.x, y, vp.w, std::min(top, vp.y + vp.h) - y}, background);
        y = std::max(y, bottom);
        if (y >= vp.y + vp.h) return;
    }
    if (y < vp.y + vp.h) m_backend->fillRect({vp.x, y, vp.w, vp.y + vp.h - y}, background);
}

// The world renderers in view, in draw order, and the screen layers.
void RenderSystem::gather(Engine& engine, const Camera* cam) {
    m_renderers.clear();
    m_screens.clear();
    // Layers are gathered before the camera is checked, so they are drawn even when there is no
    // camera.
    for (ScreenLayer* s : Registry<ScreenLayer>::items())
        if (liveIn(s, engine)) m_screens.push_back(s);
    std::sort(m_screens.begin(), m_screens.end(), [](const ScreenLayer* a, const ScreenLayer* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->creationSequence() < b->creationSequence();
    });
    if (!cam) return;
    Vec2 c = cam->viewCentre();
    Vec2 half{cam->visibleWidth() * 0.5f, cam->visibleHeight() * 0.5f};

    for (Renderer* r : Registry<Renderer>::items()) {
        if (!liveIn(r, engine)) continue;
        WorldBounds b;
        // Only a renderer that reports bounds can be culled; one that returns false is kept. Boxes
        // that just touch the edge of the view stay in.
        if (r->worldBounds(b) &&
            (b.max.x < c.x - half.x || b.min.x > c.x + half.x || b.max.y < c.y - half.y || b.min.y > c.y + half.y))
            continue;
        m_renderers.push_back(r);
    }
    // Lower sorting orders draw first, then larger z, then earlier creation. std::sort does not
    // keep equal items in place, so the last test is what stops ties from swapping between frames.
    std::sort(m_renderers.begin(), m_renderers.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        float za = a->transform().position().z, zb = b->transform().position().z;
        if (za != zb) return za > zb;
        return a->creationSequence() < b->creationSequence();
    });
}

void RenderSystem::drawWorld(const Camera* cam) {
    m_drawn = 0;
    if (!cam) {
        // Without a camera the view still has to be filled, or the pixels of an earlier frame
        // could remain.
        m_backend->fillRect({m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h}, m_letterbox);
        return;
    }
    Affine world = cam->worldToOutput(m_viewport);
    drawBackground(world, cam->backgroundColor());
    // The sky runs on under the sea: rows a later renderer paints opaquely across the view need
    // nothing of an earlier one, and one a clip cannot change draws only the rows left open.
    const RectF vp{m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h};
    m_covers.clear();
    // Covers are stored in draw order, so the last one has the highest index, and comparing i with
    // it alone tells whether anything later covers rows of renderer i.
    for (size_t i = 0; i < m_renderers.size(); ++i) {
        float top = 0, bottom = 0;
        if (m_renderers[i]->opaqueRows(world, vp, top, bottom)) m_covers.push_back({i, top, bottom});
    }
    for (size_t i = 0; i < m_renderers.size(); ++i) {
        Renderer* r = m_renderers[i];
        if (!m_covers.empty() && m_covers.back().index > i && r->clipSafe()) {
            drawUncovered(*r, i, world, vp);
            continue;
        }
        // Set anew for each renderer, since a drawWorld() may leave its own transform or tint
        // behind, as a local-space ParticleEmitter does.
        m_draw->setTransform(world);
        m_draw->setTint(Color::white());
        r->drawWorld(*m_draw);
    }
    // Counts the renderers gathered, including those whose rows were all covered and so were never
    // drawn.
    m_drawn = int(m_renderers.size());
}

// Draws `r` in the bands of rows no renderer after `index` covers, each under its own clip.
void RenderSystem::drawUncovered(Renderer& r, size_t index, const Affine& world, const RectF& vp) {
    // Scratch space shared with drawBackground(), which has finished with it by now. Only later
    // covers count, so a renderer never hides its own rows.
    m_covered.clear();
    for (const Cover& c : m_covers)
        if (c.index > index) m_covered.emplace_back(c.top, c.bottom);
    std::sort(m_covered.begin(), m_covered.end());
    // Runs the renderer's whole drawWorld() once per open band, so that call must give the same
    // drawing each time. With view rows 0 to 1000 and a cover over 600-1000 it runs once, for
    // 0-600; the closing call gets an empty band and returns.
    auto band = [&](float y0, float y1) {
        if (y1 <= y0) return;
        m_draw->setClip({vp.x, y0, vp.w, y1 - y0});
        m_draw->setTransform(world);
        m_draw->setTint(Color::white());
        r.drawWorld(*m_draw);
    };
    const float end = vp.y + vp.h;
    float y = vp.y;
    for (auto [top, bottom] : m_covered) {
        band(y, std::min(top, end));
        y = std::max(y, bottom);
        if (y >= end) break;
    }
    band(y, end);
    // Gives the view's clip back, which the next renderer and the screen layers rely on.
    m_draw->setClip(vp);
}

void RenderSystem::drawScreens() {
    for (ScreenLayer* s : m_screens) {
        m_draw->setTransform(m_viewport.canvasToOutputAffine());
        m_draw->setTint(Color::white());
        s->drawScreen(*m_draw, m_viewport);
    }
}

// Draws the frame again and saves it before any present. The engine last animated or rendered is
// used, or the current one if there was none; a back end that draws nothing is asked directly, and
// its answer is returned.
bool RenderSystem::saveScreenshot(const std::string& path) {
    if (m_backend->drawsAnything()) {
        Engine* e = m_engine ? m_engine : Engine::current();
        if (e) drawFrame(*e);
    }
    return m_backend->saveScreenshot(path);
}

} // namespace sd
