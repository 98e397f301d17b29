#include "engine/render/row_blend.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sd {

namespace {
void blendScalar(const uint32_t* src, uint32_t* dst, int count) {
    for (; count > 0; --count, ++src, ++dst) {
        uint32_t s = *src, a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            *dst = s;
            continue;
        }
        uint32_t d = *dst, drb = d & 0xFF00FFu, dg = d & 0xFF00u;
        uint32_t rb = (drb + (((s & 0xFF00FFu) - drb) * a >> 8)) & 0xFF00FFu;
        uint32_t gg = (dg + (((s & 0xFF00u) - dg) * a >> 8)) & 0xFF00u;
        *dst = 0xFF000000u | rb | gg;
    }
}
} // namespace

void blendRow(const uint32_t* src, uint32_t* dst, int count) {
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
        r = _mm_or_si128(_mm_and_si128(whole, s), _mm_andnot_si128(whole, r));
        r = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), r);
    }
#endif
    blendScalar(src, dst, count);
}

} // namespace sd
