#pragma once

#include "core/kernels/KernelSet.h"

namespace tesmadil::kernels {

// Each instruction set's kernels, one file each; the build compiles the files of the target's
// processor, and Dispatch.cpp picks among them. Only Dispatch.cpp asks what the processor has.
const KernelSet& scalarKernels();  // Scalar.cpp, every target
const KernelSet& sse2Kernels();    // Sse2.cpp, x86
const KernelSet& avx2Kernels();    // Avx2.cpp, x86
const KernelSet& avx512Kernels();  // Avx512.cpp, x86-64
const KernelSet& wasmSimdKernels();  // WasmSimd.cpp, WebAssembly with its SIMD

}  // namespace tesmadil::kernels
