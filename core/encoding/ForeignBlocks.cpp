#include "core/encoding/ForeignBlocks.h"

#include <algorithm>
#include <cstring>

namespace tesmadil {
namespace {

// A block's length before it looks for its end: long enough to hold a page's evidence, short
// enough that a page of another text fills one.
constexpr std::uint64_t kBlockBytes = 2048;

// Valid UTF-8 characters beyond ASCII in a row (ASCII between them aside): GBK's and Big5's
// characters read as valid UTF-8 about one time in six each, so this many one time in 10^18.
constexpr std::uint64_t kUtf8Run = 24;

}  // namespace

void ForeignBlocks::feed(std::string_view piece, bool last) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t at = 0;
    const std::size_t n = piece.size();
    while (at < n && !found_) {
        std::size_t end = n;
        if (blockBytes_ < kBlockBytes) {
            end = static_cast<std::size_t>(std::min<std::uint64_t>(n, at + (kBlockBytes - blockBytes_)));
        } else {
            end = at;
            while (end < n && p[end] >= 0x40) ++end;
            if (end < n) ++end;  // the block's last byte
        }
        block_.feed(std::string_view(piece.data() + at, end - at));
        countUtf8(p + at, end - at);
        blockBytes_ += end - at;
        if (blockBytes_ > kBlockBytes && p[end - 1] < 0x40) endBlock();
        at = end;
    }
    if (last && !found_ && blockBytes_ > 0) endBlock();
}

void ForeignBlocks::endBlock() {
    if (!found_) found_ = block_.foreignBlock();
    block_ = ByteEvidence();
    blockBytes_ = 0;
}

void ForeignBlocks::countUtf8(const unsigned char* p, std::size_t n) {
    int wanted = wanted_;
    std::uint64_t run = validRun_;
    for (std::size_t at = 0; at < n;) {
        if (wanted == 0) {
            // ASCII, eight bytes at a time.
            while (at + 8 <= n) {
                std::uint64_t w;
                std::memcpy(&w, p + at, 8);
                if (w & 0x8080808080808080u) break;
                at += 8;
            }
            if (at >= n) break;
        }
        const unsigned char b = p[at];
        if (wanted > 0) {
            if (b >= 0x80 && b <= 0xBF) {
                ++at;
                if (--wanted == 0 && ++run >= kUtf8Run) found_ = ForeignText::Utf8Part;
                continue;
            }
            wanted = 0;
            run = 0;  // a sequence cut short; the byte is looked at again as a start
            continue;
        }
        ++at;
        if (b < 0x80) continue;
        if (b >= 0xC2 && b <= 0xDF) wanted = 1;
        else if (b >= 0xE0 && b <= 0xEF) wanted = 2;
        else if (b >= 0xF0 && b <= 0xF4) wanted = 3;
        else run = 0;
    }
    wanted_ = wanted;
    validRun_ = run;
}

}  // namespace tesmadil
