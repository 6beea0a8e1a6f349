// x86's AVX2: UTF-8 checked 32 bytes at a time; GBK as SSE2 checks it.
#include <immintrin.h>

#include <cstdint>

#include "core/kernels/Scalar.h"
#include "core/kernels/Sets.h"

#define TESMADIL_AVX2 __attribute__((target("avx2")))

namespace tesmadil::kernels {
namespace {

using Byte = unsigned char;

// The start of the character that holds the byte before `at`, unless that character is whole
// before `at`: where the checked blocks end on a character boundary. The bytes before are
// valid UTF-8, only the last character may be cut.
std::size_t utf8Boundary(const Byte* p, std::size_t at) {
    if (at == 0) return 0;
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (p[start] & 0xC0) == 0x80)
        --start;
    const unsigned lead = p[start];
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return start + length <= at ? at : start;
}

// The UTF-8 check of Keiser and Lemire ("Validating UTF-8 in less than one instruction per
// byte", 2021): each byte's high nibble and the nibbles of the byte before it index three
// small tables of error kinds, which must not agree; third and fourth bytes are checked by
// the bytes two and three back.
constexpr Byte kTooShort = 1 << 0, kTooLong = 1 << 1, kOverlong3 = 1 << 2, kTooLarge = 1 << 3,
               kSurrogate = 1 << 4, kOverlong2 = 1 << 5, kTooLarge1000 = 1 << 6,
               kOverlong4 = 1 << 6, kTwoContinuations = 1 << 7;
constexpr Byte kCarry = kTooShort | kTooLong | kTwoContinuations;

template <int N>
TESMADIL_AVX2 inline __m256i previous(__m256i input, __m256i before) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(before, input, 0x21), 16 - N);
}

TESMADIL_AVX2 inline __m256i table(const Byte (&t)[16]) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    return _mm256_broadcastsi128_si256(half);
}

TESMADIL_AVX2 inline __m256i highNibbles(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

TESMADIL_AVX2 std::size_t utf8Blocks(const Byte* p, std::size_t size) {
    static constexpr Byte byte1High[16] = {
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
        kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
        kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
    static constexpr Byte byte1Low[16] = {
        kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
        kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000};
    static constexpr Byte byte2High[16] = {
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
        kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
        kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
        kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
        kTooShort, kTooShort, kTooShort, kTooShort};
    const __m256i t1 = table(byte1High), t2 = table(byte1Low), t3 = table(byte2High);
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    // A lead byte in the last three places wants bytes the block does not have.
    const __m256i incompleteAbove = _mm256_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF), static_cast<char>(0xDF),
        static_cast<char>(0xBF));
    __m256i before = _mm256_setzero_si256(), incomplete = _mm256_setzero_si256();
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
        __m256i error;
        if (_mm256_movemask_epi8(input) == 0) {
            error = incomplete;
        } else {
            const __m256i prev1 = previous<1>(input, before);
            const __m256i special = _mm256_and_si256(
                _mm256_and_si256(_mm256_shuffle_epi8(t1, highNibbles(prev1)),
                                 _mm256_shuffle_epi8(t2, _mm256_and_si256(prev1, lowNibble))),
                _mm256_shuffle_epi8(t3, highNibbles(input)));
            const __m256i third = _mm256_subs_epu8(previous<2>(input, before),
                                                   _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            const __m256i fourth = _mm256_subs_epu8(previous<3>(input, before),
                                                    _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                                  _mm256_set1_epi8(static_cast<char>(0x80)));
            error = _mm256_xor_si256(must, special);
        }
        if (!_mm256_testz_si256(error, error)) break;
        incomplete = _mm256_subs_epu8(input, incompleteAbove);
        before = input;
    }
    return utf8Boundary(p, at);
}

std::size_t validUtf8(const Byte* p, std::size_t size) {
    const std::size_t blocks = utf8Blocks(p, size);
    return static_cast<std::size_t>(validUtf8Scalar(p + blocks, p + size) - p);
}

}  // namespace

const KernelSet& avx2Kernels() {
    static const KernelSet set{"avx2", validUtf8, sse2Kernels().validGbk, nullptr};
    return set;
}

}  // namespace tesmadil::kernels
