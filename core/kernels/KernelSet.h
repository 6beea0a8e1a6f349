#pragma once

#include <cstddef>
#include <vector>

namespace tesmadil::kernels {

// One instruction set's walks over raw bytes, the parts of the engine and of the encodings'
// checks that run in vector registers. Every set gives the same results as the scalar one;
// which set runs is chosen once, by best(), from what the processor has. Nothing here knows
// a text's encoding rules beyond the bytes: the callers keep those.
struct KernelSet {
    const char* name;
    // How many bytes at the start are whole, valid UTF-8 characters (no overlong form, no
    // surrogate, nothing beyond U+10FFFF): stops before a character cut at the end or the
    // first bytes that are no character.
    std::size_t (*validUtf8)(const unsigned char* p, std::size_t size);
    // The same for GBK as code page 936 reads it: 0x00-0x80 alone, a lead byte 0x81-0xFE with
    // a trail byte 0x40-0x7E or 0x80-0xFE.
    std::size_t (*validGbk)(const unsigned char* p, std::size_t size);
    // UTF-8 whose characters keep their length, in whole blocks (see
    // core/engine/SameLengthUtf8.h); null where the set has no such walk, and the engine's
    // character walk does it all.
    std::size_t (*sameLengthUtf8)(const unsigned char* in, std::size_t size, char* out,
                                  const unsigned char* forms);
};

// The fastest set this processor runs, chosen at the first call.
const KernelSet& best();
// The walks one character at a time, which every processor runs.
const KernelSet& scalar();
// Every set this processor runs, the scalar one first: for tests and benchmarks, which hold
// each against the scalar one.
std::vector<const KernelSet*> runnable();

}  // namespace tesmadil::kernels
