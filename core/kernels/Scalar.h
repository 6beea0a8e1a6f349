#pragma once

#include <cstddef>

namespace tesmadil::kernels {

// The scalar walks, one character at a time from `p`: where the valid characters end. The
// vector sets take whole blocks and leave the rest of a piece to these.
const unsigned char* validUtf8Scalar(const unsigned char* p, const unsigned char* end);
const unsigned char* validGbkScalar(const unsigned char* p, const unsigned char* end);

}  // namespace tesmadil::kernels
