// x86-64's AVX-512 with byte compress and expand (VBMI2): UTF-8 whose characters keep their
// length converted 48 bytes at a time; the checks as AVX2 and SSE2 make them.
#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "core/kernels/Sets.h"

// GCC 12's AVX-512 headers start their results from an "undefined" register, which its own
// warning then takes for an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define TESMADIL_AVX512 \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,popcnt")))

namespace tesmadil::kernels {
namespace {

TESMADIL_AVX512 inline __m512i bytesEach(int c) {
    return _mm512_set1_epi8(static_cast<char>(c));
}

// A block is 48 bytes, so that its characters (sixteen at most) fill one register of code points
// and take one gather: with two, blocks of 64 ran slower.
constexpr unsigned kBlock = 48;

TESMADIL_AVX512 std::size_t blocks512(const unsigned char* in, std::size_t size, char* out,
                                      const unsigned char* forms) {
    // Byte i of a register: i.
    alignas(64) static constexpr unsigned char kIndex[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    const __m512i place = _mm512_load_si512(kIndex);
    // Byte i: 4 * (i mod 16). For the i-th character of a block (sixteen at most), where its
    // form starts among the gathered forms.
    const __m512i fourfold = _mm512_and_si512(_mm512_slli_epi32(place, 2), bytesEach(0x3C));
    std::size_t at = 0;
    while (size - at >= 64) {
        const __m512i v = _mm512_loadu_si512(in + at);
        constexpr std::uint64_t inBlock = (std::uint64_t{1} << kBlock) - 1;
        const std::uint64_t ascii = _mm512_cmplt_epu8_mask(v, bytesEach(0x80));
        const std::uint64_t continuation =
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, bytesEach(0x80)), bytesEach(0x40));
        const std::uint64_t lead =
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, bytesEach(0xE0)), bytesEach(0x10));
        // Characters of two or four bytes, or bytes that are not valid.
        if ((~(ascii | continuation | lead) & inBlock) != 0) break;
        // A character starting at 46 or 47 belongs to the next block.
        const std::uint64_t cut = lead >> (kBlock - 2) & 3;
        const unsigned length =
            cut != 0 ? kBlock - 2 + static_cast<unsigned>(std::countr_zero(cut)) : kBlock;
        const std::uint64_t kept = (std::uint64_t{1} << length) - 1;
        const std::uint64_t leads = lead & kept;
        if ((continuation & kept) != ((leads << 1 | leads << 2) & kept)) break;
        __m512i written = v;
        if (leads != 0) {
            // Each character's three bytes in a lane of their own, gathered by their places.
            const __m512i at3 = _mm512_cvtepu8_epi32(
                _mm512_castsi512_si128(_mm512_maskz_compress_epi8(leads, place)));
            const __m512i bytes = _mm512_permutexvar_epi8(
                _mm512_add_epi32(_mm512_mullo_epi32(at3, _mm512_set1_epi32(0x010101)),
                                 _mm512_set1_epi32(0x020100)),
                v);
            const __m512i cp = _mm512_ternarylogic_epi32(
                _mm512_slli_epi32(_mm512_and_si512(bytes, _mm512_set1_epi32(0x0F)), 12),
                _mm512_and_si512(_mm512_srli_epi32(bytes, 2), _mm512_set1_epi32(0xFC0)),
                _mm512_and_si512(_mm512_srli_epi32(bytes, 16), _mm512_set1_epi32(0x3F)),
                0xFE);  // a | b | c
            const auto count = static_cast<unsigned>(std::popcount(leads));
            const auto lanes = static_cast<__mmask16>((1u << count) - 1);
            const __m512i found =
                _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, cp, forms, 4);
            // Not taken: a form not three bytes long (not yet known, longer, or a character the
            // walk must stop at), an overlong form, a surrogate.
            const __mmask16 wrong =
                _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_srli_epi32(found, 24),
                                              _mm512_set1_epi32(3)) |
                _mm512_mask_cmplt_epi32_mask(lanes, cp, _mm512_set1_epi32(0x800)) |
                _mm512_mask_cmpeq_epi32_mask(lanes, _mm512_and_si512(cp, _mm512_set1_epi32(0xF800)),
                                             _mm512_set1_epi32(0xD800));
            if (wrong != 0) break;
            // Each byte of a character takes byte 0, 1 or 2 of its form, from the lane found.
            __m512i from = _mm512_maskz_expand_epi8(leads, fourfold);
            from =
                _mm512_mask_expand_epi8(from, leads << 1, _mm512_add_epi8(fourfold, bytesEach(1)));
            from =
                _mm512_mask_expand_epi8(from, leads << 2, _mm512_add_epi8(fourfold, bytesEach(2)));
            written = _mm512_mask_permutexvar_epi8(v, ~ascii & kept, from, found);
        }
        _mm512_storeu_si512(out + at, written);
        at += length;
    }
    return at;
}

}  // namespace

const KernelSet& avx512Kernels() {
    static const KernelSet set{"avx512", avx2Kernels().validUtf8, sse2Kernels().validGbk,
                               blocks512};
    return set;
}

}  // namespace tesmadil::kernels
