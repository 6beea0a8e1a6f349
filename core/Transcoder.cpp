/*
 * Wraps one iconv descriptor that re-encodes input fed in pieces. feed puts any bytes the previous
 * piece left cut off in front of the new piece, converts into room grown inside out, and keeps the
 * new unfinished tail for the next call; consumed_ lets error offsets count from the whole text's
 * start.
 */
#include "core/Transcoder.h"

#include <iconv.h>

#include <cerrno>

namespace tesmadil {

EncodingError::EncodingError(std::string_view encoding, std::uint64_t offset)
    : Error("The text is not valid " + std::string(encoding) + " at byte offset " +
            std::to_string(offset)),
      offset_(offset) {}

Transcoder::Transcoder(const char* from, const char* to, std::string_view name)
    : descriptor_(iconv_open(to, from)), name_(name) {
    // iconv_open reports failure as (iconv_t)-1, not null.
    if (descriptor_ == reinterpret_cast<void*>(-1)) {
        throw Error(std::string("This system cannot convert from ") + from + " to " + to);
    }
}

Transcoder::~Transcoder() {
    iconv_close(static_cast<iconv_t>(descriptor_));
}

void Transcoder::feed(std::string_view piece, bool last, std::string& out) {
    std::string joined;
    if (!pending_.empty()) {
        joined = pending_ + std::string(piece);
        piece = joined;
    }
    char* in = const_cast<char*>(piece.data());
    std::size_t inLeft = piece.size();
    const std::size_t start = out.size();
    // GB18030 and UTF-8 take at most twice the bytes of the other for any character.
    out.resize(start + piece.size() * 2 + 16);
    char* o = out.data() + start;
    std::size_t outLeft = out.size() - start;
    while (inLeft > 0) {
        const std::size_t rc = iconv(static_cast<iconv_t>(descriptor_), &in, &inLeft, &o, &outLeft);
        if (rc != static_cast<std::size_t>(-1)) break;
        // Output full: in and inLeft already sit past what was converted, so doubling the buffer
        // and resuming loses nothing.
        if (errno == E2BIG) {
            const auto written = static_cast<std::size_t>(o - out.data());
            out.resize(out.size() * 2);
            o = out.data() + written;
            outLeft = out.size() - written;
            continue;
        }
        const std::uint64_t offset = consumed_ + static_cast<std::uint64_t>(in - piece.data());
        if (errno == EINVAL && !last) break;  // cut off: the rest comes with the next piece
        throw EncodingError(name_, offset);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    // Example: 10 bytes ending in two bytes of a cut UTF-8 sequence adds 8 to consumed_ and keeps
    // 2 in pending_.
    consumed_ += piece.size() - inLeft;
    pending_.assign(in, inLeft);
}

}  // namespace tesmadil
