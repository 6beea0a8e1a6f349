#pragma once

#include <cstddef>
#include <cstdint>

// The program's own encoding tables, generated at build time (tools/EncodingTableGenerator.cpp)
// from the system's converter and checked there. Code point 0 stands for "no character".
namespace tesmadil::tables {

// GB18030 two-byte codes: [(lead - 0x81) * 191 + (trail - 0x40)], trail 0x40-0xFE but 0x7F.
extern const std::uint32_t gb18030TwoByte[126 * 191];
// Four-byte codes in the BMP, as runs of triples: first linear index, first code point, length.
// The linear index of b1 b2 b3 b4 is (b1 - 0x81) * 12600 + (b2 - 0x30) * 1260 +
// (b3 - 0x81) * 10 + (b4 - 0x30).
extern const std::uint32_t gb18030Runs[];
extern const std::size_t gb18030RunCount;
// Four-byte codes given to private-use points the system leaves out, as pairs: linear index,
// code point. They take precedence over the linear rule of the supplementary planes.
extern const std::uint32_t gb18030Reassigned[];
extern const std::size_t gb18030ReassignedCount;
// Big5 (code page 950): [(lead - 0x81) * 157 + trail offset], trails 0x40-0x7E then 0xA1-0xFE.
extern const std::uint32_t big5TwoByte[126 * 157];

}  // namespace tesmadil::tables
