#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/TextCodec.h"
#include "core/words/WordConverter.h"

namespace tesmadil::words {

// A text of any size converted by words as it comes, piece by piece, in bounded memory: the
// bytes decoded from the input encoding, each run of Han characters held until it ends (a
// word never spans anything else) or, when longer than kLongestRun, converted up to a cut
// well before its end, and the result encoded in the output encoding. A byte-order mark is
// dropped from the input; the output has one in UTF-16, and in UTF-8 when the input had one.
class WordStream {
  public:
    // Where a character of several forms that no word decided is: 1-based line and column
    // (in characters), the offset of its first byte in the input, and what UncertainChar says
    // of it.
    struct Place {
        std::uint64_t line, column;
        std::uint64_t offset;
        char32_t character;
        const std::vector<std::u32string>* forms;
    };

    WordStream(const WordConverter& converter, TextEncoding input, TextEncoding output);
    ~WordStream();
    WordStream(const WordStream&) = delete;
    WordStream& operator=(const WordStream&) = delete;

    // Appends the conversion of `piece` to `out`; `last`: the text ends with it. Throws
    // EncodingError at the first byte that is not valid in the input encoding, and
    // tesmadil::Error when the output encoding cannot hold a character.
    void convert(std::string_view piece, bool last, std::string& out);

    // Hears of the uncertain characters, in order.
    void onUncertain(std::function<void(const Place&)> listener) { listener_ = std::move(listener); }

    static constexpr std::size_t kLongestRun = 1 << 14;

  private:
    void flushRun(bool whole, std::string& out);
    // Writes `text` in the output encoding; the index of a character it cannot hold (npos:
    // none), whose offset in the input the caller knows.
    std::size_t emit(std::u32string_view text, std::string& out);
    // Writes the conversion of a character read at `offset`, or throws naming that offset.
    void emitAt(std::u32string_view text, std::string& out, std::uint64_t offset);
    // Which of the run's first `done` characters wrote the character at `index` of their
    // conversion `written`.
    std::size_t sourceOf(std::u32string_view written, std::size_t index, std::size_t done) const;

    const WordConverter& converter_;
    TextEncoding input_, output_;
    std::string pending_;    // the bytes of a character cut by the end of a piece
    std::u32string run_;     // Han characters whose words may go on: the first runSize_
    std::size_t runSize_ = 0;
    std::vector<std::uint64_t> runOffsets_;  // where each of them starts, while someone listens
    std::u32string scratch_;
    std::uint64_t offset_ = 0;  // of the next byte to decode, in the input
    std::uint64_t runStart_ = 0;  // of run_'s first character, in the input
    bool started_ = false, marked_ = false, markWritten_ = false;
    std::uint64_t line_ = 1, column_ = 1;  // of run_'s first character
    std::function<void(const Place&)> listener_;
};

}  // namespace tesmadil::words
