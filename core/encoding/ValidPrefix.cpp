#include "core/encoding/ValidPrefix.h"

#include <cstdint>
#include <cstring>

#include "core/encoding/TextCodec.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESMADIL_HAVE_AVX2_PATH 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tesmadil {
namespace {

using Byte = unsigned char;

// One character at a time, from `p`: where the valid characters end.
const Byte* utf8Scalar(const Byte* p, const Byte* end) {
    while (p < end) {
        for (std::uint64_t w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080u) break;
        }
        if (p >= end) break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
            (p[2] & 0xC0) == 0x80) {
            const unsigned cp = (c & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) break;
            p += 3;
            continue;
        }
        const DecodedChar decoded = decodeChar(
            TextEncoding::Utf8,
            std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
        if (decoded.status != DecodedChar::Ok) break;
        p += decoded.length;
    }
    return p;
}

// GBK one character at a time.
const Byte* gbkScalar(const Byte* p, const Byte* end) {
    while (p < end) {
        const unsigned c = *p;
        if (c <= 0x80) {
            ++p;
            continue;
        }
        if (c == 0xFF || end - p < 2) break;
        const unsigned trail = p[1];
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) break;
        p += 2;
    }
    return p;
}

// The start of the character that holds the byte before `at`, unless that character is whole
// before `at`: where the checked blocks end on a character boundary. The bytes before are
// valid UTF-8, only the last character may be cut.
[[maybe_unused]] std::size_t utf8Boundary(const Byte* p, std::size_t at) {
    if (at == 0) return 0;
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (p[start] & 0xC0) == 0x80)
        --start;
    const unsigned lead = p[start];
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return start + length <= at ? at : start;
}

#ifdef TESMADIL_HAVE_AVX2_PATH

// The UTF-8 check of Keiser and Lemire ("Validating UTF-8 in less than one instruction per
// byte", 2021): each byte's high nibble and the nibbles of the byte before it index three
// small tables of error kinds, which must not agree; third and fourth bytes are checked by
// the bytes two and three back.
constexpr Byte kTooShort = 1 << 0, kTooLong = 1 << 1, kOverlong3 = 1 << 2, kTooLarge = 1 << 3,
               kSurrogate = 1 << 4, kOverlong2 = 1 << 5, kTooLarge1000 = 1 << 6,
               kOverlong4 = 1 << 6, kTwoContinuations = 1 << 7;
constexpr Byte kCarry = kTooShort | kTooLong | kTwoContinuations;

template <int N>
__attribute__((target("avx2"))) inline __m256i previous(__m256i input, __m256i before) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(before, input, 0x21), 16 - N);
}

__attribute__((target("avx2"))) inline __m256i table(const Byte (&t)[16]) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    return _mm256_broadcastsi128_si256(half);
}

__attribute__((target("avx2"))) inline __m256i highNibbles(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

__attribute__((target("avx2"))) std::size_t utf8Blocks(const Byte* p, std::size_t size) {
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

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

#if defined(__SSE2__)

// Bits of the bytes of 16 at `p` that satisfy a range test, as a mask.
struct GbkMasks {
    std::uint64_t lead = 0, trailAfter = 0, never = 0;  // 0x81-0xFE; 0x40-0x7E or 0x80; 0xFF
};

GbkMasks gbkMasks(const Byte* p) {
    GbkMasks m;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i ff = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF)));
        const __m128i atLeast81 = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0x81))), v);
        const __m128i lead = _mm_andnot_si128(ff, atLeast81);
        const __m128i in40to7E =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x40)), v),
                          _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x7E)), v));
        const __m128i trail = _mm_or_si128(in40to7E, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0x80))));
        const int shift = 16 * k;
        m.lead |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lead))) << shift;
        m.trailAfter |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(trail))) << shift;
        m.never |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ff))) << shift;
    }
    return m;
}

// GBK in blocks of 64 bytes: a lead byte takes the next byte whatever it is, so in a run of
// lead-range bytes every other one is a lead, counted from the run's start, and the byte after
// a run of odd length is the last lead's trail, which must then be one. The runs' parities are
// found with one addition, as simdjson finds backslashes that escape (Langdale and Lemire,
// "Parsing gigabytes of JSON per second", 2019). Returns a character boundary with only valid
// characters before it.
std::size_t gbkBlocks(const Byte* p, std::size_t size) {
    constexpr std::uint64_t even = 0x5555555555555555u, odd = ~even;
    std::uint64_t carried = 0;  // the block before ended with a lead byte whose trail is here
    std::size_t at = 0;
    for (; at + 64 <= size; at += 64) {
        const GbkMasks m = gbkMasks(p + at);
        const std::uint64_t starts = m.lead & ~(m.lead << 1);
        const std::uint64_t evenStartMask = even ^ carried;
        const std::uint64_t evenStarts = starts & evenStartMask, oddStarts = starts & ~evenStartMask;
        const std::uint64_t evenCarries = m.lead + evenStarts;
        std::uint64_t oddCarries = 0;
        const bool carriesOut = __builtin_add_overflow(m.lead, oddStarts, &oddCarries);
        oddCarries |= carried;
        const std::uint64_t oddEnds = ((evenCarries & ~m.lead) & odd) | ((oddCarries & ~m.lead) & even);
        // The trails that follow a run, and the byte that is never anything.
        if ((oddEnds & ~m.trailAfter) | m.never) break;
        carried = carriesOut ? 1 : 0;
    }
    return at - static_cast<std::size_t>(carried);
}

#endif

}  // namespace

std::size_t validUtf8Prefix(std::string_view piece) {
    const auto* const begin = reinterpret_cast<const Byte*>(piece.data());
    const Byte* p = begin;
#ifdef TESMADIL_HAVE_AVX2_PATH
    if (haveAvx2()) p += utf8Blocks(begin, piece.size());
#endif
    return static_cast<std::size_t>(utf8Scalar(p, begin + piece.size()) - begin);
}

std::size_t validGbkPrefix(std::string_view piece) {
    const auto* const begin = reinterpret_cast<const Byte*>(piece.data());
    const Byte* p = begin;
#if defined(__SSE2__)
    p += gbkBlocks(begin, piece.size());
#endif
    return static_cast<std::size_t>(gbkScalar(p, begin + piece.size()) - begin);
}

std::size_t validUtf8PrefixOneByOne(std::string_view piece) {
    const auto* const begin = reinterpret_cast<const Byte*>(piece.data());
    return static_cast<std::size_t>(utf8Scalar(begin, begin + piece.size()) - begin);
}

std::size_t validGbkPrefixOneByOne(std::string_view piece) {
    const auto* const begin = reinterpret_cast<const Byte*>(piece.data());
    return static_cast<std::size_t>(gbkScalar(begin, begin + piece.size()) - begin);
}

}  // namespace tesmadil
