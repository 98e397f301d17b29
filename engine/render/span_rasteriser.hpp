#pragma once
// SpanRasteriser: fills polygons (any contours, even-odd) as runs of whole pixels plus soft edge
// pixels, with exact coverage across a row sampled on four sub-rows: smooth edges without SDL's
// blended triangles (each copied through a temporary surface). Work per row follows the edges it
// crosses, not its width. Buffers are reused: no allocation once they have grown.
#include "engine/render/render_backend.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sd {

class SpanRasteriser {
public:
    void begin() {
        m_edges.clear();
        m_minX = 1e30f;
        m_maxX = -1e30f;
    }
    void addContour(const Vec2* points, int count); // output pixels, closed
    // Fills what was added with `color`, clipped to `clip`.
    void fill(RenderBackend& backend, Color color, const RectF& clip);

    static constexpr int kSubRows = 4;
    static constexpr int kLevels = ShapePieces::kLevels;

private:
    struct Edge {
        float x0, y0, y1, dxdy; // y0 < y1
    };
    // A change of coverage at pixel x of a row: `direct` for that pixel only, `step` from it on.
    struct Event {
        int x;
        float direct, step;
    };
    void addSpan(float xa, float xb);
    void emitRow(int row);
    // A row where every sub-row has the same spans, each apart from the next (a disc, a ring):
    // the insides are runs, only the ends need coverage.
    static constexpr int kMaxSpans = 4;
    void emitSimpleRow(int row, const float* xa, const float* xb);
    bool emitSpanGroups(int row, const float (*xs)[2 * kMaxSpans], int spans);
    void soft(int x, int row, float coverage);

    using Faint = ShapePieces::Faint;
    using SoftLevels = std::array<std::vector<PixelPoint>, kLevels>;
    static void emit(RenderBackend& backend, Color color, const std::vector<PixelRect>& runs,
                     const std::vector<Faint>& faint, const SoftLevels& soft);

    // Shapes drawn again exactly as before (a still title, the HUD's panels, a card) take their
    // pixels from the last time instead of walking their edges again. A shape is kept from its
    // second sighting on, so moving ones never fill the table. Shapes that sway back and forth
    // (a pointing hand, bouncing arrows) are kept and pushed out again several times a frame, so
    // an entry holds everything in one buffer that is reused, and an entry a shape replaces is
    // picked by the room it has (see memoSlot): buffers stop growing once they suit the shapes in
    // play, and from then on keeping a shape allocates nothing.
    struct Memo {
        uint64_t lastUse = 0;
        RectF clip;
        uint32_t edges = 0, runs = 0, faint = 0;
        std::array<uint32_t, kLevels + 1> soft{}; // where each level's points start, and the end
        std::vector<std::byte> data;               // edges, runs, faint pieces, soft points in turn
        const Edge* edgeData() const { return reinterpret_cast<const Edge*>(data.data()); }
    };
    static constexpr size_t kMemos = 128, kSeenSlots = 1024, kMemoBytes = 512;
    Memo* findMemo(uint64_t key, const RectF& clip);
    size_t memoSlot(size_t bytes);
    void keepMemo(uint64_t key, const RectF& clip);
    static void emit(RenderBackend& backend, Color color, const Memo& memo);
    std::vector<Memo> m_memos;
    std::vector<uint64_t> m_memoKeys; // beside the memos, not in them: the scan stays in a few lines of cache
    std::array<uint64_t, kSeenSlots> m_seen{};
    uint64_t m_fills = 0;
    std::vector<Edge> m_keptEdges; // the shape to keep, in the order it came (the fill sorts them)

    std::vector<Edge> m_edges;
    float m_minX = 1e30f, m_maxX = -1e30f; // over every point added since begin()
    std::vector<Edge> m_active; // copies: the crossings of a row read them side by side
    std::vector<float> m_xs;
    std::vector<Event> m_events;
    std::vector<PixelRect> m_runs;
    std::vector<Faint> m_faint;
    SoftLevels m_soft;
};

} // namespace sd
