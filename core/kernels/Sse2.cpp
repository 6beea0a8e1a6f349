// x86's SSE2 (every x86-64 processor has it): GBK checked 64 bytes at a time.
#include <emmintrin.h>

#include "core/kernels/GbkRuns.h"
#include "core/kernels/Scalar.h"
#include "core/kernels/Sets.h"

// Where the compiler's own target has SSE2 (every x86-64), nothing to ask of it: marked
// functions would not be inlined into the shared rule of GbkRuns.h, which is not.
#if defined(__SSE2__)
#define TESMADIL_SSE2
#else
#define TESMADIL_SSE2 __attribute__((target("sse2")))
#endif

namespace tesmadil::kernels {
namespace {

TESMADIL_SSE2 GbkMasks gbkMasks(const unsigned char* p) {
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

TESMADIL_SSE2 std::size_t validGbk(const unsigned char* p, std::size_t size) {
    const std::size_t blocks = gbkRunBlocks(p, size, gbkMasks);
    return static_cast<std::size_t>(validGbkScalar(p + blocks, p + size) - p);
}

std::size_t validUtf8(const unsigned char* p, std::size_t size) {
    return static_cast<std::size_t>(validUtf8Scalar(p, p + size) - p);
}

}  // namespace

const KernelSet& sse2Kernels() {
    static constexpr KernelSet set{"sse2", validUtf8, validGbk, nullptr};
    return set;
}

}  // namespace tesmadil::kernels
