#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/ByteEvidence.h"
#include "core/encoding/ForeignBlocks.h"
#include "core/encoding/TextCodec.h"

namespace tesmadil {

// A text whose encoding could not be told from the text itself: no reading is clearly the more
// plausible, or the text is valid in none. what() names the likely encodings, best first:
// "The text's encoding is unclear (GBK or Big5?)".
class UnclearEncodingError : public Error {
  public:
    explicit UnclearEncodingError(std::vector<TextEncoding> likely);
    // Best first; empty when the text is valid in none of the encodings.
    const std::vector<TextEncoding>& likely() const { return likely_; }

  protected:
    UnclearEncodingError(const std::string& message, std::vector<TextEncoding> likely);

  private:
    std::vector<TextEncoding> likely_;
};

// A text that is plainly not Chinese text in an encoding read here: Korean or Japanese in their
// own encodings (or Japanese in any), an 8-bit encoding, HZ or ISO-2022, binary data. Converting
// it would rewrite it as if it were Chinese, so it is refused: "The text looks like Korean text
// in EUC-KR, which is not converted". likely() still names the encodings it is valid in, so
// that a caller can say how to convert it anyway (UTF-8, for Japanese in UTF-8).
class ForeignTextError : public UnclearEncodingError {
  public:
    ForeignTextError(ForeignText kind, std::vector<TextEncoding> likely);
    ForeignText kind() const { return kind_; }

  private:
    ForeignText kind_;
};

// Finds a text's encoding from the text: a byte-order mark decides; else every encoding the
// text is valid in (UTF-8, GBK, GB18030, Big5, UTF-16LE, UTF-16BE) is scored by how likely its
// reading is as Chinese text, and the best wins only when it is clearly ahead.
//
// The score is the log-likelihood of the decoded characters under a plain model of Chinese
// text, taken twice, as simplified and as traditional text, the better of the two counting:
// GB2312's first level (the 3,755 common simplified characters) and Big5's frequent block (the
// 5,401 common traditional ones) are likely, their second levels less so, other Han characters
// rare, and what a wrong reading makes of the bytes (kana, Hangul, private use, C1 controls,
// Greek and Cyrillic, symbols) unlikely. No word list: the encodings' own order is the model.
//
// Text that is not Chinese is never taken for Chinese: valid UTF-8 beyond ASCII is UTF-8 past a
// few characters (GBK is seldom valid UTF-8), and Japanese and Korean, 8-bit encodings, HZ,
// ISO-2022 and binary data are told by their bytes or characters and refused (ForeignTextError).
// A text in a language other than Chinese and in an encoding read here (Russian in UTF-8) is
// found as usual: converting it changes nothing.
//
// The scores come from the text's first bytes (at least 64 KB, and on past ASCII until the text
// holds a few thousand bytes that tell the encodings apart: a text that turns out to be another
// language's further on is refused, not converted); the winner is then checked to the end of the
// text, and a text that proves invalid in it is refused as not valid in it. Read as GBK or Big5,
// the whole text is also looked at in blocks as it goes (ForeignBlocks): one with a part that is
// plainly in another encoding (a page of Korean after Chinese, say) is refused by what that part
// looks like, as a text wholly so would be.
// Texts may come in pieces cut anywhere.
class EncodingDetector {
  public:
    EncodingDetector();

    // The next piece of the text, and whether it is the last.
    void feed(std::string_view piece, bool last);
    // Whether the rest of the text still needs to be seen (to be scored or checked).
    bool wantsMore() const { return !ended_; }
    // Whether the scores are in: encoding() then gives the winner (valid so far), or refuses.
    bool decided() const { return !scoring_; }

    // The encoding, once the last piece is fed (or once decided(), as far as the text went).
    // Throws UnclearEncodingError (ForeignTextError for a text that is not Chinese), or
    // EncodingError for a text that the clear winner proved invalid in (as naming the
    // encoding would have).
    TextEncoding encoding() const;
    // The one encoding the text is taken to be in, valid in it or not: the winner, or the one
    // a text that went wrong on the way was plainly in; nothing when unclear.
    std::optional<TextEncoding> named() const;
    // Whether the text started with a byte-order mark.
    bool marked() const { return marked_; }

    // The scores of the readings the text was valid in, best first, for tests and measurement.
    struct Reading {
        TextEncoding encoding;
        double score;         // log-likelihood, natural logarithm
        std::uint64_t chars;  // characters scored
    };
    std::vector<Reading> readings() const;

    static constexpr int kClasses = 21;  // the classes of characters scored
    static constexpr int kScripts = 31;  // the scripts told apart in UTF-8

  private:
    struct Candidate {
        TextEncoding encoding;
        bool valid = true;
        std::uint64_t invalidAt = 0;
        std::uint64_t offset = 0;  // of the first byte not yet decoded: pending, else the next piece
        std::string pending;       // a character cut at a piece's end
        double simplified = 0, traditional = 0;
        std::uint64_t chars = 0;
        bool nonAscii = false;
        std::uint64_t classes[kClasses] = {};  // characters of each class
        std::uint64_t european = 0;  // beyond ASCII, in the Latin, Greek, Cyrillic and punctuation blocks
        std::uint64_t kana = 0;      // hiragana and katakana
        std::uint64_t scripts[kScripts] = {};  // UTF-8's letters beyond ASCII, by script
        std::uint64_t oddBytes = 0;  // NUL and control bytes that text does not hold
        double score() const;
    };
    Candidate& candidate(TextEncoding encoding);
    const Candidate& candidate(TextEncoding encoding) const;
    static std::string_view withPending(Candidate& candidate, std::string_view piece,
                                        std::string& joined);
    void score(Candidate& candidate, std::string_view piece, bool last);
    void validate(Candidate& candidate, std::string_view piece, bool last);
    void decide();
    void decideByScores();
    std::optional<ForeignText> foreignText() const;
    bool plainUtf8() const;
    static std::uint64_t beyondAscii(const Candidate& candidate);
    static bool oneScript(const Candidate& candidate);
    void feedBytes(std::string_view piece, bool last);
    bool refuseForeignPart();

    std::array<Candidate, kEncodingCount> candidates_;  // in the order of TextEncoding
    std::string start_;  // the first bytes, until a mark can be told
    bool startDone_ = false;
    bool marked_ = false;
    bool scoring_ = true;
    bool ended_ = false;
    bool gb18030IsGbk_ = true;  // the GB18030 reading is the GBK reading, count for count
    std::uint64_t seen_ = 0, telling_ = 0;
    std::optional<TextEncoding> winner_;
    std::vector<TextEncoding> likely_;
    ByteEvidence evidence_;
    std::optional<ForeignText> foreign_;
    ForeignBlocks blocks_;  // the whole text but plain UTF-8's, for a part in another encoding
};

// The encoding of a whole text held in memory; throws as EncodingDetector::encoding().
TextEncoding detectEncoding(std::string_view text);

}  // namespace tesmadil
