#include "core/engine/BytePresence.h"

#include <algorithm>
#include <cstring>

namespace tesmadil {
namespace {

// Whether the pair a b occurs in the bytes: compares every position in blocks without a branch,
// which the compiler turns into vector instructions (this file is built for that), several
// times as fast as looking for `a` and then checking the next byte where `a` is a common
// lead byte.
bool holdsPair(const unsigned char* p, std::size_t size, unsigned char a, unsigned char b) {
    constexpr std::size_t kBlock = 4096;
    for (std::size_t at = 0; at + 1 < size; at += kBlock) {
        const std::size_t end = std::min(size - 1, at + kBlock);
        unsigned char found = 0;
        for (std::size_t i = at; i < end; ++i)
            found |= static_cast<unsigned char>((p[i] == a) & (p[i + 1] == b));
        if (found) return true;
    }
    return false;
}

}  // namespace

BytePresence::BytePresence(std::vector<std::string> watched)
    : watching_(true), watched_(std::move(watched)), seen_(watched_.size(), false) {}

void BytePresence::feed(std::string_view piece) {
    if (piece.empty()) return;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = p + piece.size();
    if (watching_) {
        for (std::size_t i = 0; i < watched_.size(); ++i) {
            const std::string& w = watched_[i];
            if (seen_[i] || w.empty() || w.size() > 2) continue;
            const auto first = static_cast<unsigned char>(w[0]);
            if (w.size() == 1) {
                seen_[i] = std::memchr(p, first, piece.size()) != nullptr;
            } else {
                const auto second = static_cast<unsigned char>(w[1]);
                seen_[i] = (previous_ == first && *p == second) ||
                           holdsPair(p, piece.size(), first, second);
            }
        }
        previous_ = end[-1];
        return;
    }
    std::uint8_t* const pairs = pairs_.data();
    if (previous_ >= 0) pairs[static_cast<unsigned>(previous_) << 8 | *p] = 1;
    for (; p + 1 < end; ++p)
        pairs[static_cast<unsigned>(p[0]) << 8 | p[1]] = 1;
    previous_ = *p;
}

std::optional<bool> BytePresence::contains(std::string_view bytes) const {
    if (bytes.empty()) return false;
    if (watching_) {
        const auto at = std::find(watched_.begin(), watched_.end(), bytes);
        if (at == watched_.end() || bytes.size() > 2) return std::nullopt;
        return seen_[static_cast<std::size_t>(at - watched_.begin())];
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) {
        // A byte occurs when it starts a pair, or when it is the very last one.
        const auto row = pairs_.begin() + static_cast<std::ptrdiff_t>(first) * 256;
        return previous_ == first ||
               std::any_of(row, row + 256, [](std::uint8_t seen) { return seen != 0; });
    }
    if (bytes.size() == 2) return pairs_[first << 8 | static_cast<unsigned char>(bytes[1])] != 0;
    return std::nullopt;
}

}  // namespace tesmadil
