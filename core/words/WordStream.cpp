#include "core/words/WordStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/encoding/ConvertedTextMark.h"
#include "core/engine/FinalForm.h"
#include "core/words/HanCharacter.h"

namespace tesmadil::words {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

// Encodings in which a byte below 0x80 is always that ASCII character.
bool asciiCompatible(TextEncoding e) {
    return e != TextEncoding::Utf16Le && e != TextEncoding::Utf16Be;
}

// A stream's buffers, kept for the thread's next stream when it ends, so that converting a
// short text allocates nothing.
struct SpareBuffers {
    std::u32string run, scratch;
};

// The thread's spare buffers; none once the thread's objects are being destroyed, so that a
// stream that outlives them (one of static duration) neither reads nor keeps them. The
// pointer and flag need no destruction, so they can be read at any time.
thread_local SpareBuffers* spareBuffers = nullptr;
thread_local bool spareMade = false;

struct SpareOwner {
    SpareBuffers buffers;
    SpareOwner() { spareBuffers = &buffers; }
    ~SpareOwner() { spareBuffers = nullptr; }
};

SpareBuffers* spare() {
    if (!spareMade) {
        spareMade = true;
        thread_local SpareOwner owner;
    }
    return spareBuffers;
}

// A result larger than this is not kept for the next stream.
constexpr std::size_t kKeptScratch = 1 << 16;

}  // namespace

WordStream::WordStream(const WordConverter& converter, TextEncoding input, TextEncoding output)
    : converter_(converter), input_(input), output_(output) {
    if (SpareBuffers* kept = spare()) {
        run_.swap(kept->run);
        scratch_.swap(kept->scratch);
    }
    // Room for the longest run held, made once: a character is then stored without a check.
    if (run_.size() < kLongestRun) run_.resize(kLongestRun);
}

WordStream::~WordStream() {
    SpareBuffers* kept = spareBuffers;
    if (kept == nullptr) return;
    if (kept->run.size() < run_.size()) kept->run.swap(run_);
    if (scratch_.capacity() <= kKeptScratch && kept->scratch.capacity() < scratch_.capacity()) {
        scratch_.clear();
        kept->scratch.swap(scratch_);
    }
}

std::size_t WordStream::emit(std::u32string_view text, std::string& out) {
    if (!markWritten_) {
        markWritten_ = true;
        if (marksConvertedText(output_, marked_)) out += byteOrderMark(output_);
    }
    if (text.empty()) return std::u32string_view::npos;
    if (output_ == TextEncoding::Utf8) {
        // No code point here is a surrogate: every one came decoded or from the tables.
        // Written in place into room made once: at most four bytes a character.
        const std::size_t start = out.size();
        out.resize(start + 4 * text.size());
        char* o = out.data() + start;
        for (char32_t c : text) {
            if (c < 0x80) {
                *o++ = static_cast<char>(c);
            } else if (c < 0x800) {
                *o++ = static_cast<char>(0xC0 | (c >> 6));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                *o++ = static_cast<char>(0xE0 | (c >> 12));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                *o++ = static_cast<char>(0xF0 | (c >> 18));
                *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        out.resize(static_cast<std::size_t>(o - out.data()));
        return std::u32string_view::npos;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!encodeChar(output_, text[i], out)) return i;
    }
    return std::u32string_view::npos;
}

void WordStream::emitAt(std::u32string_view text, std::string& out, std::uint64_t offset) {
    const std::size_t failed = emit(text, out);
    if (failed != std::u32string_view::npos) throwCannotWrite(text[failed], offset, output_);
}

std::size_t WordStream::sourceOf(std::u32string_view written, std::size_t index, std::size_t done) const {
    if (written.size() == done) return index;  // each character in a form of one
    if (converter_.options().annotate) {
        // Each character of the run is written as itself, some followed by "(form) ": the
        // form's belong to the character before them. A run holds no '('.
        std::size_t k = 0;
        for (std::size_t p = 0; p < written.size() && p <= index;) {
            if (written[p] == U'(') {
                while (p < written.size() && written[p] != U')') ++p;
                p += 2;  // ") "
                if (p > index) return k == 0 ? 0 : k - 1;
                continue;
            }
            if (p == index) return k;
            ++k;
            ++p;
        }
        return k == 0 ? 0 : std::min(k - 1, done - 1);
    }
    // A word whose form is longer or shorter: the nearest character that is, or has as a form,
    // the one that cannot be written, about where it stands.
    const char32_t c = written[index];
    const std::size_t guess = std::min(done - 1, index * done / written.size());
    std::size_t best = guess, distance = SIZE_MAX;
    for (std::size_t k = 0; k < done; ++k) {
        bool writes = run_[k] == c;
        for (const auto& form : converter_.dictionary().formsOf(run_[k]))
            writes = writes || form.find(c) != std::u32string::npos;
        const std::size_t d = k > guess ? k - guess : guess - k;
        if (writes && d < distance) {
            best = k;
            distance = d;
        }
    }
    return best;
}

void WordStream::flushRun(bool whole, std::string& out) {
    if (runSize_ == 0) return;
    scratch_.clear();
    const std::u32string_view run(run_.data(), runSize_);
    std::function<void(const UncertainChar&)> report;
    if (listener_) {
        report = [&](const UncertainChar& u) {
            listener_(Place{line_, column_ + u.offset, runOffsets_[u.offset], u.character, u.forms});
        };
    }
    std::size_t done = 0, failed = std::u32string_view::npos;
    if (output_ == TextEncoding::Utf8 && converter_.writesUtf8Directly()) {
        emit({}, out);
        done = converter_.convertRunUtf8(run, whole, out, report);
    } else {
        done = converter_.convertRun(run, whole, scratch_, 0, report);
        failed = emit(scratch_, out);
    }
    // Where the run's characters start, by their lengths in the input encoding, which each
    // character has whatever its bytes.
    std::string bytes;
    const auto startOf = [&](std::size_t k) {
        std::uint64_t at = runStart_;
        for (std::size_t i = 0; i < k; ++i) {
            bytes.clear();
            encodeChar(input_, run[i], bytes);
            at += bytes.size();
        }
        return at;
    };
    if (failed != std::u32string_view::npos)
        throwCannotWrite(scratch_[failed], startOf(sourceOf(scratch_, failed, done)), output_);
    if (done < runSize_) runStart_ = startOf(done);
    std::copy(run.begin() + static_cast<std::ptrdiff_t>(done), run.end(), run_.begin());
    runSize_ -= done;
    if (listener_) runOffsets_.erase(runOffsets_.begin(), runOffsets_.begin() + static_cast<std::ptrdiff_t>(done));
    column_ += done;
}

void WordStream::convert(std::string_view piece, bool last, std::string& out) {
    std::string_view text = piece;
    if (!pending_.empty()) {
        pending_.append(piece);
        text = pending_;
    }
    std::size_t at = 0;
    const bool asciiIn = asciiCompatible(input_), asciiOut = asciiCompatible(output_);
    while (at < text.size()) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b < 0x80 && asciiIn) {
            // A stretch of ASCII ends any word and converts to itself.
            flushRun(true, out);
            std::size_t e = at + 1;
            // Eight bytes at a time while none has its top bit.
            while (text.size() - e >= 8) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + e, 8);
                if ((word & 0x8080808080808080ull) != 0) break;
                e += 8;
            }
            while (e < text.size() && static_cast<unsigned char>(text[e]) < 0x80) ++e;
            const std::string_view ascii = text.substr(at, e - at);
            if (asciiOut) {
                emit({}, out);
                out.append(ascii);
            } else {
                scratch_.assign(ascii.begin(), ascii.end());
                emit(scratch_, out);
            }
            if (listener_) {
                for (char a : ascii) {
                    if (a == '\n') {
                        ++line_;
                        column_ = 1;
                    } else {
                        ++column_;
                    }
                }
            }
            started_ = true;
            at = e;
            continue;
        }
        if (input_ == TextEncoding::Utf8 && b >= 0xE0 && b < 0xF0 && text.size() - at >= 3) {
            // Three bytes, as nearly every Han character is: read here, checked as the
            // decoder would (no overlong form, no surrogate).
            const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
            const char32_t cp = (char32_t{b & 0x0Fu} << 12) | (char32_t{b1 & 0x3Fu} << 6) | (b2 & 0x3Fu);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) &&
                cp != kByteOrderMark && isHan(cp)) {
                started_ = true;
                if (runSize_ == 0) runStart_ = offset_ + at;
                // This one and those of three bytes after it, in locals the stores into the run
                // cannot change. A Han character of three bytes is no surrogate, no mark and no
                // overlong form, so being Han is the whole check.
                const bool listening = static_cast<bool>(listener_);
                const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
                const auto* const end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
                char32_t* r = run_.data() + runSize_;
                char32_t* const full = run_.data() + kLongestRun;
                char32_t c = cp;
                for (;;) {
                    if (listening) runOffsets_.push_back(offset_ + static_cast<std::uint64_t>(p - reinterpret_cast<const unsigned char*>(text.data())));
                    *r++ = c;
                    p += 3;
                    if (r == full || end - p < 3 || (p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 ||
                        (p[2] & 0xC0) != 0x80)
                        break;
                    c = (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
                    if (!isHan(c)) break;
                }
                runSize_ = static_cast<std::size_t>(r - run_.data());
                at = static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text.data()));
                if (runSize_ >= kLongestRun) flushRun(false, out);
                continue;
            }
            // Punctuation and the like, unchanged: its bytes copied as they came.
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) &&
                cp != kByteOrderMark && output_ == TextEncoding::Utf8 && !isHan(cp) && converter_.keeps(cp)) {
                flushRun(true, out);
                emit({}, out);
                out.append(text.data() + at, 3);
                started_ = true;
                ++column_;
                at += 3;
                continue;
            }
        }
        const DecodedChar c = decodeChar(input_, text.substr(at));
        if (c.status == DecodedChar::Incomplete && !last) break;
        if (c.status != DecodedChar::Ok) throw EncodingError(encodingName(input_), offset_ + at);
        const char32_t cp = c.codePoint;
        const bool mark = !started_ && cp == kByteOrderMark && !byteOrderMark(input_).empty();
        started_ = true;
        at += c.length;
        if (mark) {
            marked_ = true;
            continue;
        }
        if (isHan(cp)) {
            if (runSize_ == 0) runStart_ = offset_ + at - c.length;
            if (listener_) runOffsets_.push_back(offset_ + at - c.length);
            run_[runSize_++] = cp;
            if (runSize_ >= kLongestRun) flushRun(false, out);
            continue;
        }
        flushRun(true, out);
        scratch_.clear();
        converter_.convertChar(cp, scratch_);
        emitAt(scratch_, out, offset_ + at - c.length);
        if (cp == U'\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
    offset_ += at;
    std::string rest(text.substr(at));
    pending_.swap(rest);
    if (last) {
        flushRun(true, out);
        // An empty text: empty in any encoding but UTF-16, which has its mark.
        emit({}, out);
    }
}

}  // namespace tesmadil::words
