// The one place that asks what the processor has. The build says which sets it compiled for
// the target (TESMADIL_KERNELS_X86, TESMADIL_KERNELS_X86_64, TESMADIL_KERNELS_WASM_SIMD).
#include <vector>

#include "core/kernels/KernelSet.h"
#include "core/kernels/Sets.h"

namespace tesmadil::kernels {
namespace {

std::vector<const KernelSet*> setsThisProcessorRuns() {
    std::vector<const KernelSet*> sets = {&scalarKernels()};
#if defined(TESMADIL_KERNELS_X86)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("sse2")) return sets;
    sets.push_back(&sse2Kernels());
    if (!__builtin_cpu_supports("avx2")) return sets;
    sets.push_back(&avx2Kernels());
#if defined(TESMADIL_KERNELS_X86_64)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2"))
        sets.push_back(&avx512Kernels());
#endif
#elif defined(TESMADIL_KERNELS_WASM_SIMD)
    // Chosen when the module is built: a browser without SIMD does not load it at all.
    sets.push_back(&wasmSimdKernels());
#endif
    return sets;
}

}  // namespace

std::vector<const KernelSet*> runnable() {
    static const std::vector<const KernelSet*> sets = setsThisProcessorRuns();
    return sets;
}

const KernelSet& best() {
    static const KernelSet& chosen = *runnable().back();
    return chosen;
}

const KernelSet& scalar() {
    return scalarKernels();
}

}  // namespace tesmadil::kernels
