#pragma once

#include <cstddef>

namespace tesmadil {

// UTF-8 in and out, where most characters keep their length: Chinese characters are three
// bytes on both sides, and ASCII stays as it is. Takes whole blocks of 48 bytes that hold only
// ASCII and three-byte characters, each of which `forms` gives a three-byte form: the block's
// characters are decoded, looked up and written back in vector registers, so that no step
// waits on the length of the character before, as a character-by-character walk must.
//
// `forms` holds four bytes for each BMP code point: the form's three bytes, then its length
// (3 for the characters taken here). Stops at the first block it cannot take whole (another
// kind of character, a form of another length, bytes that are not valid), always at the start
// of a character, and returns the bytes taken; the caller's walk goes on from there. Reads at
// most `size` bytes from `in`; writes the bytes taken at `out`, and may write up to 64 bytes
// beyond them, which the caller writes over.
//
// Only where the processor has the vector instructions for it (AVX-512 with byte compress and
// expand: core/kernels/Avx512.cpp); elsewhere it takes nothing.
std::size_t sameLengthUtf8Blocks(const unsigned char* in, std::size_t size, char* out,
                                 const unsigned char* forms);
bool sameLengthUtf8BlocksAvailable();

// For tests: whether the blocks are taken where the processor has them, so that the character
// walk alone, as other processors run it, is tested here too. For every thread; on at first.
void allowSameLengthUtf8Blocks(bool allowed);

}  // namespace tesmadil
