/*
 * Blends pixels through two sets of kernels: one for image rows with an alpha per pixel, one for a
 * constant colour given as ready-made lane factors. blendRow hands the row from the widest kernel
 * to the narrower ones, each going on where the last stopped, and finishes it itself. The
 * constant-colour entry points have only the eight-pixel kernels, so their return value tells the
 * caller what is left to blend. kEight, set once at start-up, guards each call into AVX2 code.
 */
#include "engine/render/row_blend.hpp"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
// The target attribute compiles single functions for AVX2 while the rest of the build stays on the
// baseline, so these may run only after the check in kEight.
#define SD_ROW_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace sd {

namespace {

#ifdef SD_ROW_BLEND_AVX2
// Eight pixels at a time where the processor has the wider vectors: the same steps as the four
// below, lane by lane (unpacking and packing stay within each half, so the order holds). Returns
// how many pixels it blended, a multiple of eight.
__attribute__((target("avx2"))) int blendEight(const uint32_t* src, uint32_t* dst, int count) {
    const __m256i zero = _mm256_setzero_si256(), k256 = _mm256_set1_epi16(256), full = _mm256_set1_epi32(255);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    int done = 0;
    for (; count - done >= 8; done += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + done));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        // Eight transparent pixels leave the destination unread and unwritten, yet still count as
        // done.
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i whole = _mm256_cmpeq_epi32(alpha, full);
        if (_mm256_movemask_epi8(whole) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + done), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + done));
        // Copies each alpha into both 16-bit halves of its pixel, then doubles that, so all four
        // channels get the same factor: 0x80 becomes 0x00800080 and then four lanes of 128.
        const __m256i a2 = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
        const __m256i alo = _mm256_unpacklo_epi32(a2, a2), ahi = _mm256_unpackhi_epi32(a2, a2);
        // Source 200 over destination 100 at alpha 128 gives (200 * 128 + 100 * 128) >> 8 = 150.
        // The two weights add up to 256, so a sum is at most 255 * 256 = 65280 and fits its lane.
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), alo),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(k256, alo))),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), ahi),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(k256, ahi))),
            8);
        __m256i r = _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
        // The formula alone is off at alpha 255: 255 over 0 gives 255 * 255 >> 8 = 254, so the
        // source is put back whole. Clear pixels get the destination back, its alpha byte
        // included, which the opaque mask had overwritten.
        r = _mm256_blendv_epi8(r, s, whole);
        r = _mm256_blendv_epi8(r, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + done), r);
    }
    return done;
}

// The colour already multiplied by its opacity is in add, and 256 minus the opacity in mul: 200 at
// 128 over 100 is (100 * 128 + 25600) >> 8 = 150. Each lane's sum must stay within 65535. A lane
// with mul 256 and add 0 keeps its byte.
__attribute__((target("avx2"), always_inline)) inline __m256i constantOver(__m256i d, __m256i mul, __m256i add, __m256i zero) {
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), mul), add), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), mul), add), 8);
    return _mm256_packus_epi16(lo, hi);
}

// A pixel's four 16-bit lane factors, repeated across the vector.
__attribute__((target("avx2"))) inline __m256i eachPixel(const uint16_t v[4]) {
    return _mm256_set1_epi64x(int64_t(uint64_t(v[0]) | uint64_t(v[1]) << 16 | uint64_t(v[2]) << 32 | uint64_t(v[3]) << 48));
}

__attribute__((target("avx2"))) int constantEight(uint8_t* p, int n, const uint16_t add[4], const uint16_t mul[4]) {
    const __m256i vAdd = eachPixel(add), vMul = eachPixel(mul), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* q = reinterpret_cast<__m256i*>(p + 4 * i);
        _mm256_storeu_si256(q, constantOver(_mm256_loadu_si256(q), vMul, vAdd, zero));
    }
    return i;
}

// Each run clipped to the box [x0, x1) x [y0, y1), then eight pixels at a time, the last one to
// seven through a masked load and store: the colour's vectors are made once for all the runs.
__attribute__((target("avx2"))) void runsEight(uint8_t* pixels, size_t pitch, const int box[4], const PixelRect* runs,
                                               int count, const uint16_t add[4], const uint16_t mul[4]) {
    const __m256i vAdd = eachPixel(add), vMul = eachPixel(mul);
    const __m256i zero = _mm256_setzero_si256(), lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int k = 0; k < count; ++k) {
        const PixelRect& r = runs[k];
        const int x0 = std::max(r.x, box[0]), y0 = std::max(r.y, box[1]);
        const int x1 = std::min(r.x + r.w, box[2]), y1 = std::min(r.y + r.h, box[3]);
        if (x1 <= x0 || y1 <= y0) continue;
        const int n = x1 - x0;
        // For a run of 21 pixels, 21 & 7 = 5 sets lanes 0 to 4. A multiple of eight gives an empty
        // mask, which the loop below then never uses.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n & 7), lanes);
        for (int y = y0; y < y1; ++y) {
            int* p = reinterpret_cast<int*>(pixels + size_t(y) * pitch) + x0;
            int i = 0;
            for (; i + 8 <= n; i += 8) {
                __m256i* q = reinterpret_cast<__m256i*>(p + i);
                _mm256_storeu_si256(q, constantOver(_mm256_loadu_si256(q), vMul, vAdd, zero));
            }
            // The lanes outside the mask are neither read from memory nor written, so the pixels
            // after the run stay untouched even at the end of the buffer.
            if (i < n) _mm256_maskstore_epi32(p + i, mask, constantOver(_mm256_maskload_epi32(p + i, mask), vMul, vAdd, zero));
        }
    }
}

// Until this initialiser has run the flag is zero, so a call from an earlier static constructor
// just takes the narrower path.
const bool kEight = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void blendScalar(const uint32_t* src, uint32_t* dst, int count) {
    for (; count > 0; --count, ++src, ++dst) {
        uint32_t s = *src, a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            *dst = s;
            continue;
        }
        uint32_t d = *dst, drb = d & 0xFF00FFu, dg = d & 0xFF00u;
        // Red and blue share one word with a spare byte above each. A negative difference wraps,
        // and the mask drops the excess: blue 200 towards 100 at alpha 128 adds 0xFFFFCE to 0xC8,
        // leaving 0x96, which is 150.
        uint32_t rb = (drb + (((s & 0xFF00FFu) - drb) * a >> 8)) & 0xFF00FFu;
        uint32_t gg = (dg + (((s & 0xFF00u) - dg) * a >> 8)) & 0xFF00u;
        *dst = 0xFF000000u | rb | gg;
    }
}
} // namespace

// With both vector widths, a row of 23 goes as 16, then 4, then 3 pixels.
void blendRow(const uint32_t* src, uint32_t* dst, int count) {
#ifdef SD_ROW_BLEND_AVX2
    if (kEight && count >= 8) {
        const int done = blendEight(src, dst, count);
        src += done;
        dst += done;
        count -= done;
    }
#endif
#ifdef __SSE2__
    // d + floor((s - d) * a / 256) is floor((s * a + d * (256 - a)) / 256), which never leaves
    // 16 bits unsigned.
    const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256), full = _mm_set1_epi32(255);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; count >= 4; count -= 4, src += 4, dst += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i whole = _mm_cmpeq_epi32(alpha, full);
        if (_mm_movemask_epi8(whole) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        const __m128i a2 = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        const __m128i alo = _mm_unpacklo_epi32(a2, a2), ahi = _mm_unpackhi_epi32(a2, a2);
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), alo),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(k256, alo))),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), ahi),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(k256, ahi))),
                                          8);
        __m128i r = _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
        // SSE2 has no byte select, so and/andnot pick between the values. No pixel is both whole
        // and clear, so the two selections cannot clash.
        r = _mm_or_si128(_mm_and_si128(whole, s), _mm_andnot_si128(whole, r));
        r = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), r);
    }
#endif
    // Takes the last pixels, or the whole row in a build without SSE2; a count of zero does
    // nothing.
    blendScalar(src, dst, count);
}

int blendConstantEight(uint8_t* pixels, int count, const uint16_t add[4], const uint16_t mul[4]) {
#ifdef SD_ROW_BLEND_AVX2
    // A run shorter than eight returns 0 and is left wholly to the caller.
    if (kEight && count >= 8) return constantEight(pixels, count, add, mul);
#endif
    (void)pixels;
    (void)count;
    (void)add;
    (void)mul;
    return 0;
}

bool blendConstantRuns(uint8_t* pixels, size_t pitch, const int box[4], const PixelRect* runs, int count,
                       const uint16_t add[4], const uint16_t mul[4]) {
#ifdef SD_ROW_BLEND_AVX2
    if (kEight) {
        runsEight(pixels, pitch, box, runs, count, add, mul);
        // True even when the box cut every run away: a caller that blended again after it would
        // apply the colour twice.
        return true;
    }
#endif
    (void)pixels;
    (void)pitch;
    (void)box;
    (void)runs;
    (void)count;
    (void)add;
    (void)mul;
    return false;
}

} // namespace sd
