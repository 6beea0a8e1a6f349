#include "core/SameLengthUtf8.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESMADIL_HAVE_AVX512_PATH 1
#endif

namespace tesmadil {
namespace {

#if defined(TESMADIL_HAVE_AVX512_PATH)
// GCC 12's AVX-512 headers start their results from an "undefined" register, which its own
// warning then takes for an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define TESMADIL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,popcnt")))

// Up to sixteen characters, whose bytes are the first lanes of `first`, `second` and `third`:
// their forms, as `forms` gives them, in the same lanes. Adds to `wrong` the lanes of `lanes`
// that the blocks cannot take: a form not three bytes long (not yet known, longer, or a
// character the walk must stop at), an overlong form, a surrogate.
TESMADIL_AVX512 inline __m512i lookUp(__m128i first, __m128i second, __m128i third,
                                      __mmask16 lanes, const unsigned char* forms,
                                      __mmask16& wrong) {
    const __m512i low6 = _mm512_set1_epi32(0x3F);
    const __m512i cp = _mm512_ternarylogic_epi32(
        _mm512_slli_epi32(_mm512_and_si512(_mm512_cvtepu8_epi32(first), _mm512_set1_epi32(0x0F)),
                          12),
        _mm512_slli_epi32(_mm512_and_si512(_mm512_cvtepu8_epi32(second), low6), 6),
        _mm512_and_si512(_mm512_cvtepu8_epi32(third), low6), 0xFE);  // a | b | c
    const __m512i found =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, cp, forms, 4);
    wrong |= _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_srli_epi32(found, 24),
                                           _mm512_set1_epi32(3)) |
             _mm512_mask_cmplt_epi32_mask(lanes, cp, _mm512_set1_epi32(0x800)) |
             _mm512_mask_cmpeq_epi32_mask(lanes,
                                          _mm512_and_si512(cp, _mm512_set1_epi32(0xF800)),
                                          _mm512_set1_epi32(0xD800));
    return found;
}

// Byte `k` (0-2) of each of the forms of two lookups, the first's sixteen then the second's.
TESMADIL_AVX512 inline __m512i formBytes(__m512i low, __m512i high, int k) {
    const __m128i a = _mm512_cvtepi32_epi8(_mm512_srlv_epi32(low, _mm512_set1_epi32(8 * k)));
    const __m128i b = _mm512_cvtepi32_epi8(_mm512_srlv_epi32(high, _mm512_set1_epi32(8 * k)));
    return _mm512_inserti32x4(_mm512_castsi128_si512(a), b, 1);
}

TESMADIL_AVX512 std::size_t blocks512(const unsigned char* in, std::size_t size, char* out,
                                      const unsigned char* forms) {
    std::size_t at = 0;
    while (size - at >= 64) {
        const __m512i v = _mm512_loadu_si512(in + at);
        const std::uint64_t ascii = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0x80)));
        const std::uint64_t continuation = _mm512_cmplt_epu8_mask(
            _mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(0x80))), _mm512_set1_epi8(0x40));
        const std::uint64_t lead = _mm512_cmplt_epu8_mask(
            _mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(0xE0))), _mm512_set1_epi8(0x10));
        if (~(ascii | continuation | lead) != 0) break;  // two or four bytes, or not valid
        // A character starting at 62 or 63 belongs to the next block.
        const std::uint64_t cut = lead >> 62;
        const unsigned length = cut != 0 ? 62 + static_cast<unsigned>(std::countr_zero(cut)) : 64;
        const std::uint64_t kept = length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
        const std::uint64_t leads = lead & kept;
        if ((continuation & kept) != ((leads << 1 | leads << 2) & kept)) break;
        __m512i written = v;
        if (leads != 0) {
            // At most 21 characters: the first sixteen, then the rest.
            const __m512i first = _mm512_maskz_compress_epi8(leads, v);
            const __m512i second = _mm512_maskz_compress_epi8(leads << 1, v);
            const __m512i third = _mm512_maskz_compress_epi8(leads << 2, v);
            const unsigned count = static_cast<unsigned>(std::popcount(leads));
            __mmask16 wrong = 0;
            const __m512i low = lookUp(
                _mm512_castsi512_si128(first), _mm512_castsi512_si128(second),
                _mm512_castsi512_si128(third),
                count >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << count) - 1),
                forms, wrong);
            __m512i high = _mm512_setzero_si512();
            if (count > 16)
                high = lookUp(_mm512_extracti32x4_epi32(first, 1),
                              _mm512_extracti32x4_epi32(second, 1),
                              _mm512_extracti32x4_epi32(third, 1),
                              static_cast<__mmask16>((1u << (count - 16)) - 1), forms, wrong);
            if (wrong != 0) break;
            written = _mm512_mask_expand_epi8(written, leads, formBytes(low, high, 0));
            written = _mm512_mask_expand_epi8(written, leads << 1, formBytes(low, high, 1));
            written = _mm512_mask_expand_epi8(written, leads << 2, formBytes(low, high, 2));
        }
        _mm512_storeu_si512(out + at, written);
        at += length;
    }
    return at;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

bool sameLengthUtf8BlocksAvailable() {
#if defined(TESMADIL_HAVE_AVX512_PATH)
    static const bool have = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi2");
    return have;
#else
    return false;
#endif
}

std::size_t sameLengthUtf8Blocks(const unsigned char* in, std::size_t size, char* out,
                                 const unsigned char* forms) {
#if defined(TESMADIL_HAVE_AVX512_PATH)
    if (sameLengthUtf8BlocksAvailable()) return blocks512(in, size, out, forms);
#endif
    (void)in;
    (void)size;
    (void)out;
    (void)forms;
    return 0;
}

}  // namespace tesmadil
