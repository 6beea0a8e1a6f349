/*
 * Finds the longest valid UTF-8 or GBK prefix of a piece. The plain functions use the best kernel
 * set the processor supports. The OneByOne ones always use the scalar set, so the
 * one-character-at-a-time walk can run anywhere.
 */
#include "core/encoding/ValidPrefix.h"

#include "core/kernels/KernelSet.h"

namespace tesmadil {
namespace {

const unsigned char* bytes(std::string_view piece) {
    return reinterpret_cast<const unsigned char*>(piece.data());
}

}  // namespace

std::size_t validUtf8Prefix(std::string_view piece) {
    return kernels::best().validUtf8(bytes(piece), piece.size());
}

std::size_t validGbkPrefix(std::string_view piece) {
    return kernels::best().validGbk(bytes(piece), piece.size());
}

std::size_t validUtf8PrefixOneByOne(std::string_view piece) {
    return kernels::scalar().validUtf8(bytes(piece), piece.size());
}

std::size_t validGbkPrefixOneByOne(std::string_view piece) {
    return kernels::scalar().validGbk(bytes(piece), piece.size());
}

}  // namespace tesmadil
