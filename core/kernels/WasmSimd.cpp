// WebAssembly's 128-bit SIMD (built with -msimd128, TESMADIL_WASM_SIMD): GBK checked 64 bytes
// at a time, as SSE2 checks it on x86.
#include <wasm_simd128.h>

#include "core/kernels/GbkRuns.h"
#include "core/kernels/Scalar.h"
#include "core/kernels/Sets.h"

namespace tesmadil::kernels {
namespace {

// Four 16-byte loads fill 64-bit masks with bit i for byte i: lead for 0x81-0xFE, trailAfter for
// 0x40-0x7E or 0x80, never for 0xFF.
GbkMasks gbkMasks(const unsigned char* p) {
    GbkMasks m;
    for (int k = 0; k < 4; ++k) {
        const v128_t v = wasm_v128_load(p + 16 * k);
        const v128_t ff = wasm_i8x16_eq(v, wasm_u8x16_splat(0xFF));
        // This keeps bytes of at least 0x81 that are not 0xFF.
        const v128_t lead = wasm_v128_andnot(wasm_u8x16_ge(v, wasm_u8x16_splat(0x81)), ff);
        const v128_t in40to7E =
            wasm_v128_and(wasm_u8x16_ge(v, wasm_u8x16_splat(0x40)), wasm_u8x16_le(v, wasm_u8x16_splat(0x7E)));
        const v128_t trail = wasm_v128_or(in40to7E, wasm_i8x16_eq(v, wasm_u8x16_splat(0x80)));
        const int shift = 16 * k;
        // The bitmask takes each lane's top bit, and the shift places it in its quarter: for k =
        // 2, bits 32-47.
        m.lead |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(lead)) << shift;
        m.trailAfter |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(trail)) << shift;
        m.never |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(ff)) << shift;
    }
    return m;
}

std::size_t validGbk(const unsigned char* p, std::size_t size) {
    // The scalar walk goes on from p + blocks to the end.
    const std::size_t blocks = gbkRunBlocks(p, size, gbkMasks);
    return static_cast<std::size_t>(validGbkScalar(p + blocks, p + size) - p);
}

// There is no vector UTF-8 walk here, so the scalar walk does it all.
std::size_t validUtf8(const unsigned char* p, std::size_t size) {
    return static_cast<std::size_t>(validUtf8Scalar(p, p + size) - p);
}

}  // namespace

const KernelSet& wasmSimdKernels() {
    // sameLengthUtf8 is null, so the engine's character walk does that work.
    static constexpr KernelSet set{"wasm-simd128", validUtf8, validGbk, nullptr};
    return set;
}

}  // namespace tesmadil::kernels
