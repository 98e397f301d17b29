#include "engine/render/span_rasteriser.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <xmmintrin.h>
#endif

namespace sd {

namespace {
// Rows cross a handful of edges: insertion sorts beat the general one here. Each element is held
// while the larger ones shift up (swapping pairs stalls on reading back what was just stored).
template <class T, class Less>
void smallSort(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i) {
        T held = v[i];
        size_t j = i;
        for (; j > 0 && less(held, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = held;
    }
}
constexpr float kShare = 1.0f / float(SpanRasteriser::kSubRows);
constexpr float kSolid = 0.999f;
constexpr float kFaint = 0.5f / float(SpanRasteriser::kLevels);
} // namespace

void SpanRasteriser::addContour(const Vec2* p, int n) {
    for (int i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n];
        m_minX = std::min(m_minX, a.x);
        m_maxX = std::max(m_maxX, a.x);
        if (a.y == b.y) continue; // horizontal edges cross no sample row
        if (a.y > b.y) std::swap(a, b);
        m_edges.push_back({a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y)});
    }
}

// One sub-row's span [xa, xb): whole pixels inside it step the coverage up by a share, the two
// end pixels get their exact part.
void SpanRasteriser::addSpan(float xa, float xb) {
    int ia = int(std::floor(xa)), ib = int(std::floor(xb));
    if (ia == ib) {
        m_events.push_back({ia, (xb - xa) * kShare, 0});
        return;
    }
    m_events.push_back({ia, (float(ia + 1) - xa) * kShare, 0});
    m_events.push_back({ia + 1, 0, kShare});
    m_events.push_back({ib, (xb - float(ib)) * kShare, -kShare});
}

void SpanRasteriser::emitRow(int row) {
    if (m_events.empty()) return;
    smallSort(m_events, [](const Event& a, const Event& b) { return a.x < b.x; });
    float level = 0; // coverage of the pixels between events
    size_t i = 0;
    int solidStart = 0;
    bool inSolid = false;
    auto closeSolid = [&](int end) {
        if (inSolid && end > solidStart) m_runs.push_back({solidStart, row, end - solidStart, 1});
        inSolid = false;
    };
    while (i < m_events.size()) {
        int x = m_events[i].x;
        float direct = 0;
        for (; i < m_events.size() && m_events[i].x == x; ++i) {
            direct += m_events[i].direct;
            level += m_events[i].step;
        }
        // Pixel x itself.
        float c = level + direct;
        if (c >= kSolid) {
            if (!inSolid) {
                inSolid = true;
                solidStart = x;
            }
        } else {
            closeSolid(x);
            if (c > kFaint) m_soft[size_t(std::min(kLevels - 1, int(c * kLevels)))].push_back({x, row});
        }
        // Pixels after it, up to the next event, all at `level`.
        int next = i < m_events.size() ? m_events[i].x : x + 1;
        if (next <= x + 1) continue;
        if (level >= kSolid) {
            if (!inSolid) {
                inSolid = true;
                solidStart = x + 1;
            }
        } else {
            closeSolid(x + 1);
            if (level > kFaint) m_faint.push_back({{x + 1, row, next - x - 1, 1}, level});
        }
    }
    closeSolid(m_events.back().x + 1);
    m_events.clear();
}

// Inlined: it runs for every pixel of a shape's soft edge.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void SpanRasteriser::soft(int x, int row, float c) {
    if (c >= kSolid) m_runs.push_back({x, row, 1, 1});
    else if (c > kFaint) m_soft[size_t(std::min(kLevels - 1, int(c * kLevels)))].push_back({x, row});
}

void SpanRasteriser::emitSimpleRow(int row, const float* xa, const float* xb) {
    float la = xa[0], lb = xa[0], ra = xb[0], rb = xb[0];
    for (int k = 1; k < kSubRows; ++k) {
        la = std::min(la, xa[k]);
        lb = std::max(lb, xa[k]);
        ra = std::min(ra, xb[k]);
        rb = std::max(rb, xb[k]);
    }
#ifdef __SSE2__
    // The four sub-rows' parts side by side. The operand order of min and max is that of
    // std::min and std::max, and the parts are added in the same order, so the sums are the
    // same to the bit.
    static_assert(kSubRows == 4);
    const __m128 va = _mm_loadu_ps(xa), vb = _mm_loadu_ps(xb), zero = _mm_setzero_ps();
    auto coverage = [&](int p) {
        const __m128 part = _mm_max_ps(_mm_sub_ps(_mm_min_ps(vb, _mm_set1_ps(float(p + 1))), _mm_max_ps(va, _mm_set1_ps(float(p)))), zero);
        alignas(16) float parts[4];
        _mm_store_ps(parts, part);
        float c = 0;
        for (float v : parts) c += v;
        return c * kShare;
    };
#else
    auto coverage = [&](int p) {
        float c = 0;
        for (int k = 0; k < kSubRows; ++k) c += std::max(0.0f, std::min(float(p + 1), xb[k]) - std::max(float(p), xa[k]));
        return c * kShare;
    };
#endif
    int solid0 = int(std::ceil(lb)), solid1 = int(std::floor(ra));
    int first = int(std::floor(la)), last = int(std::ceil(rb)); // pixels [first, last)
    if (solid1 <= solid0) {
        for (int p = first; p < last; ++p) soft(p, row, coverage(p));
        return;
    }
    for (int p = first; p < solid0; ++p) soft(p, row, coverage(p));
    m_runs.push_back({solid0, row, solid1 - solid0, 1});
    for (int p = solid1; p < last; ++p) soft(p, row, coverage(p));
}

bool SpanRasteriser::emitSpanGroups(int row, const float (*xs)[2 * kMaxSpans], int spans) {
    // Span j of every sub-row must end before span j + 1 of any sub-row starts.
    for (int j = 0; j + 1 < spans; ++j) {
        float right = -1e30f, nextLeft = 1e30f;
        for (int k = 0; k < kSubRows; ++k) {
            right = std::max(right, xs[k][2 * j + 1]);
            nextLeft = std::min(nextLeft, xs[k][2 * j + 2]);
        }
        if (std::ceil(right) > std::floor(nextLeft)) return false;
    }
    for (int j = 0; j < spans; ++j) {
        float a[kSubRows], b[kSubRows];
        for (int k = 0; k < kSubRows; ++k) {
            a[k] = xs[k][2 * j];
            b[k] = xs[k][2 * j + 1];
        }
        emitSimpleRow(row, a, b);
    }
    return true;
}

namespace {
uint64_t hashShape(const void* data, size_t bytes, const RectF& clip) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0xFF51AFD7ED558CCDull; h ^= h >> 32; };
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        mix(v);
    }
    for (size_t i = bytes & ~size_t(7); i < bytes; ++i) mix(p[i]);
    uint64_t c[2];
    std::memcpy(c, &clip, sizeof c);
    mix(c[0]);
    mix(c[1]);
    return h;
}
bool sameClip(const RectF& a, const RectF& b) { return std::memcmp(&a, &b, sizeof(RectF)) == 0; }
} // namespace

SpanRasteriser::Memo* SpanRasteriser::findMemo(uint64_t key, const RectF& clip) {
    for (size_t i = 0; i < m_memoKeys.size(); ++i) {
        if (m_memoKeys[i] != key) continue;
        Memo& m = m_memos[i];
        if (m.edges == m_edges.size() && sameClip(m.clip, clip) &&
            std::memcmp(m.edgeData(), m_edges.data(), m_edges.size() * sizeof(Edge)) == 0)
            return &m;
    }
    return nullptr;
}

// The entry a shape of `bytes` overwrites, among those gone unused for at least half as long as
// the least recently used one: the smallest buffer it fits in, so the large buffers stay for the
// large shapes; where none fits, the smallest of them grows.
size_t SpanRasteriser::memoSlot(size_t bytes) {
    if (m_memos.capacity() < kMemos) {
        m_memos.reserve(kMemos);
        m_memoKeys.reserve(kMemos);
    }
    if (m_memos.size() < kMemos) {
        m_memos.emplace_back().data.reserve(std::max(bytes, kMemoBytes));
        m_memoKeys.push_back(0);
        return m_memos.size() - 1;
    }
    uint64_t oldest = m_fills;
    for (const Memo& m : m_memos) oldest = std::min(oldest, m.lastUse);
    const uint64_t unusedSince = m_fills - (m_fills - oldest) / 8;
    size_t fit = kMemos, smallest = kMemos;
    for (size_t i = 0; i < m_memos.size(); ++i) {
        const Memo& m = m_memos[i];
        if (m.lastUse > unusedSince) continue;
        const size_t room = m.data.capacity();
        auto better = [&](size_t other) {
            return other == kMemos || room < m_memos[other].data.capacity() ||
                   (room == m_memos[other].data.capacity() && m.lastUse < m_memos[other].lastUse);
        };
        if (better(smallest)) smallest = i;
        if (room >= bytes && better(fit)) fit = i;
    }
    if (fit < kMemos) return fit;
    m_memos[smallest].data.reserve(std::bit_ceil(bytes)); // whole powers of two: one grown buffer fits many shapes
    return smallest;
}

void SpanRasteriser::keepMemo(uint64_t key, const RectF& clip) {
    size_t softPoints = 0;
    for (const auto& level : m_soft) softPoints += level.size();
    const size_t bytes = m_keptEdges.size() * sizeof(Edge) + m_runs.size() * sizeof(PixelRect) +
                         m_faint.size() * sizeof(Faint) + softPoints * sizeof(PixelPoint);
    const size_t slot = memoSlot(bytes);
    m_memoKeys[slot] = key;
    Memo& m = m_memos[slot];
    m.lastUse = m_fills;
    m.clip = clip;
    m.edges = uint32_t(m_keptEdges.size());
    m.runs = uint32_t(m_runs.size());
    m.faint = uint32_t(m_faint.size());
    m.data.resize(bytes); // within the capacity memoSlot made sure of
    std::byte* out = m.data.data();
    auto put = [&out](const auto& v) {
        const size_t n = v.size() * sizeof(v[0]);
        if (n) std::memcpy(out, v.data(), n);
        out += n;
    };
    put(m_keptEdges);
    put(m_runs);
    put(m_faint);
    uint32_t at = 0;
    for (int level = 0; level < kLevels; ++level) {
        m.soft[size_t(level)] = at;
        at += uint32_t(m_soft[size_t(level)].size());
        put(m_soft[size_t(level)]);
    }
    m.soft[kLevels] = at;
}

void SpanRasteriser::emit(RenderBackend& backend, Color color, const Memo& m) {
    const std::byte* p = m.data.data() + m.edges * sizeof(Edge);
    ShapePieces shape;
    shape.solid = reinterpret_cast<const PixelRect*>(p);
    shape.solidCount = int(m.runs);
    p += m.runs * sizeof(PixelRect);
    shape.faint = reinterpret_cast<const Faint*>(p);
    shape.faintCount = int(m.faint);
    p += m.faint * sizeof(Faint);
    const auto* soft = reinterpret_cast<const PixelPoint*>(p);
    for (int level = 0; level < kLevels; ++level) {
        shape.soft[level] = soft + m.soft[size_t(level)];
        shape.softCount[level] = int(m.soft[size_t(level) + 1] - m.soft[size_t(level)]);
    }
    backend.fillShape(shape, color);
}

void SpanRasteriser::emit(RenderBackend& backend, Color color, const std::vector<PixelRect>& runs,
                          const std::vector<Faint>& faint, const SoftLevels& softLevels) {
    ShapePieces shape;
    shape.solid = runs.data();
    shape.solidCount = int(runs.size());
    shape.faint = faint.data();
    shape.faintCount = int(faint.size());
    for (int level = 0; level < kLevels; ++level) {
        shape.soft[level] = softLevels[size_t(level)].data();
        shape.softCount[level] = int(softLevels[size_t(level)].size());
    }
    backend.fillShape(shape, color);
}

void SpanRasteriser::fill(RenderBackend& backend, Color color, const RectF& clip) {
    const float minX = m_minX, maxX = m_maxX;
    m_minX = 1e30f;
    m_maxX = -1e30f;
    if (m_edges.empty() || color.a <= 0) {
        m_edges.clear();
        return;
    }
    // Shapes wholly outside the clip (bubbles below the view, clouds beside it) are a third of
    // a play's fills: they go before any hashing or row walking. Crossings of a shape beside the
    // clip would all be clamped to its side, giving empty spans, so nothing is lost; the margin
    // covers rounding of the crossings past the end points.
    const float left = std::floor(clip.x), right = std::ceil(clip.x + clip.w);
    float minY = 1e30f, maxY = -1e30f;
    for (const Edge& e : m_edges) {
        minY = std::min(minY, e.y0);
        maxY = std::max(maxY, e.y1);
    }
    const int row0 = std::max(int(std::floor(minY)), int(std::floor(clip.y)));
    const int row1 = std::min(int(std::ceil(maxY)), int(std::ceil(clip.y + clip.h)));
    if (row1 <= row0 || right <= left || maxX < left - 1 || minX > right + 1) {
        m_edges.clear();
        return;
    }
    ++m_fills;
    const uint64_t key = hashShape(m_edges.data(), m_edges.size() * sizeof(Edge), clip);
    if (Memo* memo = findMemo(key, clip)) {
        memo->lastUse = m_fills;
        m_edges.clear();
        emit(backend, color, *memo);
        return;
    }
    uint64_t& seen = m_seen[key % kSeenSlots];
    const bool keep = seen == key;
    if (keep) m_keptEdges.assign(m_edges.begin(), m_edges.end());
    seen = key;
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    m_runs.clear();
    m_faint.clear();
    for (auto& s : m_soft) s.clear();
    m_active.clear();
    size_t next = 0;
    float firstEnd = 1e30f; // the soonest end among the active edges

    for (int row = row0; row < row1; ++row) {
        // Most rows lie between two edges that neither start nor end within them (the sides of a
        // disc, a blade, a wave): their crossings go straight to the ends' coverage.
        const float lastY = float(row) + (float(kSubRows - 1) + 0.5f) * kShare;
        if (m_active.size() == 2 && firstEnd > lastY && (next == m_edges.size() || m_edges[next].y0 > lastY)) {
            const Edge e0 = m_active[0], e1 = m_active[1];
            float xa[kSubRows], xb[kSubRows];
            for (int s = 0; s < kSubRows; ++s) {
                float y = float(row) + (float(s) + 0.5f) * kShare;
                float a = std::clamp(e0.x0 + (y - e0.y0) * e0.dxdy, left, right);
                float b = std::clamp(e1.x0 + (y - e1.y0) * e1.dxdy, left, right);
                if (b < a) std::swap(a, b);
                xa[s] = a;
                xb[s] = b;
            }
            emitSimpleRow(row, xa, xb);
            continue;
        }
        float rowXs[kSubRows][2 * kMaxSpans];
        int rowCount = -1;
        bool simple = true;
        for (int s = 0; s < kSubRows; ++s) {
            float y = float(row) + (float(s) + 0.5f) * kShare;
            while (next < m_edges.size() && m_edges[next].y0 <= y) {
                firstEnd = std::min(firstEnd, m_edges[next].y1);
                m_active.push_back(m_edges[next++]);
            }
            if (firstEnd <= y) {
                std::erase_if(m_active, [y](const Edge& e) { return e.y1 <= y; });
                firstEnd = 1e30f;
                for (const Edge& e : m_active) firstEnd = std::min(firstEnd, e.y1);
            }
            // Crossings are clamped before they are sorted (clamping keeps their order) and land
            // straight in the row's table: copying them out of a freshly sorted buffer stalled on
            // reading back what the sort had just stored. Most rows of most shapes cross two
            // edges, which need one comparison, not a sort.
            float* xs = rowXs[s];
            const int count = int(m_active.size());
            if (count == 2) {
                float a = std::clamp(m_active[0].x0 + (y - m_active[0].y0) * m_active[0].dxdy, left, right);
                float b = std::clamp(m_active[1].x0 + (y - m_active[1].y0) * m_active[1].dxdy, left, right);
                if (b < a) std::swap(a, b);
                xs[0] = a;
                xs[1] = b;
            } else {
                if (count > 2 * kMaxSpans) {
                    m_xs.resize(size_t(count));
                    xs = m_xs.data();
                }
                for (int i = 0; i < count; ++i) {
                    const Edge& edge = m_active[size_t(i)];
                    xs[i] = std::clamp(edge.x0 + (y - edge.y0) * edge.dxdy, left, right);
                }
                for (int i = 1; i < count; ++i) {
                    float held = xs[i];
                    int j = i;
                    for (; j > 0 && held < xs[j - 1]; --j) xs[j] = xs[j - 1];
                    xs[j] = held;
                }
            }
            if (simple && count >= 2 && count <= 2 * kMaxSpans && count % 2 == 0 && (rowCount < 0 || count == rowCount)) {
                rowCount = count;
                continue;
            }
            if (simple) { // this row needs the general way: replay the sub-rows before it
                simple = false;
                for (int k = 0; k < s; ++k)
                    for (int i = 0; i + 1 < rowCount; i += 2)
                        if (rowXs[k][i + 1] > rowXs[k][i]) addSpan(rowXs[k][i], rowXs[k][i + 1]);
            }
            for (int i = 0; i + 1 < count; i += 2)
                if (xs[i + 1] > xs[i]) addSpan(xs[i], xs[i + 1]);
        }
        if (simple && rowCount > 0 && emitSpanGroups(row, rowXs, rowCount / 2)) continue;
        if (simple && rowCount > 0) // spans too close to treat apart
            for (int k = 0; k < kSubRows; ++k)
                for (int i = 0; i + 1 < rowCount; i += 2)
                    if (rowXs[k][i + 1] > rowXs[k][i]) addSpan(rowXs[k][i], rowXs[k][i + 1]);
        emitRow(row);
    }
    m_edges.clear();
    if (keep) keepMemo(key, clip);
    emit(backend, color, m_runs, m_faint, m_soft);
}

} // namespace sd
