#include "core/encoding/EncodingDetector.h"

#include <algorithm>
#include <cstring>

#include "core/encoding/CharacterClass.h"
#include "core/encoding/ValidPrefix.h"

namespace tesmadil {
namespace {

static_assert(kClassCount == EncodingDetector::kClasses);

// Natural-log likelihood of one character of each class, as simplified and as traditional
// text. A class's weight is the log of its share of the characters of Chinese text (man pages
// and prose: ASCII a third, common Han half) over the number of characters in it.
struct Weights {
    double simplified[kClassCount];
    double traditional[kClassCount];
};

// ASCII is a third: lower-case letters and spaces three fifths of it, capitals and digits and
// the rest a fifth each.
constexpr double kLowerWeight = -4.9, kUpperWeight = -6.2, kAsciiWeight = -6.2;
constexpr double kNulWeight = -20, kControlWeight = -14, kPunctWeight = -8.4,
                 kSymbolWeight = -13.5, kLetterWeight = -14, kKanaWeight = -13.3,
                 kHanExtraWeight = -17, kUnlikelyWeight = -22;
// Common, second-level and other Han characters: in GB2312 3,755 / 3,008 / the other 14,000 of
// the unified block; in Big5 5,401 / 7,652 / the other 8,000.
constexpr double kSimplifiedHan[kHanLevels] = {-8.8, -11.9, -15.5};
constexpr double kTraditionalHan[kHanLevels] = {-9.2, -12.9, -15.0};

constexpr Weights makeWeights() {
    Weights w{};
    const double others[kHan] = {kAsciiWeight,  kLowerWeight,  kUpperWeight,
                                 kNulWeight,    kControlWeight,
                                 kPunctWeight,  kSymbolWeight, kLetterWeight,
                                 kKanaWeight,   kHanExtraWeight, kUnlikelyWeight,
                                 kUnlikelyWeight};
    for (int c = 0; c < kHan; ++c)
        w.simplified[c] = w.traditional[c] = others[c];
    for (int s = 0; s < kHanLevels; ++s) {
        for (int t = 0; t < kHanLevels; ++t) {
            w.simplified[kHan + s * kHanLevels + t] = kSimplifiedHan[s];
            w.traditional[kHan + s * kHanLevels + t] = kTraditionalHan[t];
        }
    }
    return w;
}
constexpr Weights kWeights = makeWeights();

// UTF-16 with no mark is rare among files: its reading starts this far behind.
constexpr double kUnmarkedUtf16 = -3;
// How far ahead the best reading must be (a likelihood ratio of e^8, about 3,000 to 1), and how
// likely each of its characters must be on average (a reading worse than one symbol per
// character is no text).
constexpr double kClearMargin = 8;
constexpr double kLeastMean = -13;
// A reading that is the only valid one needs only to be more than noise: such bytes mostly are
// in that encoding (private-use characters, say, are no reason to refuse them).
constexpr double kLeastMeanAlone = -20;
// Below this a reading is a poor one: Chinese text's short pieces score above it.
constexpr double kPoorMean = -11;

// Scored: at least this many bytes, and past ASCII until this many bytes that only some
// encodings read alike (beyond ASCII, or NUL).
constexpr std::uint64_t kScoredBytes = 64 * 1024;
constexpr std::uint64_t kTellingBytes = 4096;

// A UTF-8 text with this many characters beyond ASCII, all valid and mostly of one script, is
// UTF-8: GBK's and Big5's characters are each valid UTF-8 about one time in six, so four in a
// row one time in a thousand, and those readings mix the scripts of UTF-8's two-byte blocks.
constexpr std::uint64_t kUtf8Characters = 4;

// NUL and the control bytes that text does not hold (as ByteEvidence counts them: tab, line
// breaks, form feed, escape and ISO-2022's shifts are text's).
bool oddByte(unsigned char b) {
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B && b != 0x0E &&
            b != 0x0F) ||
           b == 0x7F;
}

// Which script a character beyond ASCII is of, as far as telling a text in one from bytes that
// only happen to be valid UTF-8 goes (those fall all over the two-byte blocks); punctuation and
// signs belong to none.
int scriptOf(std::uint32_t cp) {
    if (cp < 0xC0 || (cp >= 0x2000 && cp < 0x2C00)) return -1;
    if (cp < 0x300 || (cp >= 0x1E00 && cp < 0x1F00)) return 0;  // Latin
    if (cp < 0x370) return -1;                                  // combining marks
    if (cp < 0x400 || (cp >= 0x1F00 && cp < 0x2000)) return 1;  // Greek
    if (cp < 0x530) return 2;                                   // Cyrillic
    if (cp < 0x590) return 3;                                   // Armenian
    if (cp < 0x600) return 4;                                   // Hebrew
    if (cp < 0x700) return 5;                                   // Arabic
    if (cp < 0x1E00) return 6 + static_cast<int>((cp - 0x700) >> 8);  // other alphabets, by block
    // Han, kana, Hangul and their punctuation; the rest (private use, U+FFFD) belongs to none.
    if ((cp >= 0x2E80 && cp < 0xA000) || (cp >= 0xAC00 && cp < 0xD7B0) ||
        (cp >= 0xF900 && cp < 0xFB00) || (cp >= 0xFF00 && cp < 0xFFF0) || cp >= 0x20000)
        return 30;
    return -1;
}

// ... and this many, of whatever scripts (a table of an alphabet's letters).
constexpr std::uint64_t kUtf8AnyScripts = 32;

std::uint64_t hanCount(const std::uint64_t* classes) {
    std::uint64_t n = classes[kHanExtra];
    for (int k = kHan; k < kClassCount; ++k) n += classes[k];
    return n;
}

bool twoByte(TextEncoding encoding) {
    return encoding == TextEncoding::Gbk || encoding == TextEncoding::Gb18030 || encoding == TextEncoding::Big5;
}

bool asciiCompatible(TextEncoding encoding) {
    return encoding != TextEncoding::Utf16Le && encoding != TextEncoding::Utf16Be;
}

std::string likelyText(const std::vector<TextEncoding>& likely) {
    std::string text;
    for (std::size_t i = 0; i < likely.size(); ++i) {
        if (i > 0) text += i + 1 == likely.size() ? " or " : ", ";
        text += encodingName(likely[i]);
    }
    return text;
}

// A two-byte encoding's piece, in runs of ASCII and runs of two-byte codes, each in a loop of
// its own, counted in histograms of bytes and of what the codes are (two of each, taken in
// turn, so that no addition waits on the one before): where the last run ends short of the
// piece's end, a character that the loop of the caller decodes byte by byte.
std::size_t scorePairs(const unsigned char* p, std::size_t n, const std::uint8_t* pairs,
                       std::uint64_t* counts, std::uint64_t& odd, std::uint64_t& europeanChars,
                       std::uint64_t& kanaChars, bool& nonAscii) {
    std::uint32_t bytes[2][0x80] = {}, codes[2][0x80] = {};  // n is below 2^32
    std::size_t at = 0;
    for (;;) {
        while (at < n && p[at] < 0x80) {
            ++bytes[at & 1][p[at]];
            ++at;
        }
        while (at + 1 < n && p[at] >= 0x80) {
            const std::uint8_t i = pairs[(p[at] & 0x7F) << 8 | p[at + 1]];
            if (i == kNoChar) break;
            ++codes[(at >> 1) & 1][i];
            at += 2;
        }
        if (at >= n || p[at] >= 0x80) break;
    }
    const std::uint8_t* classes = bmpClasses();
    for (unsigned b = 0; b < 0x80; ++b) {
        const std::uint64_t c = std::uint64_t{bytes[0][b]} + bytes[1][b];
        counts[classes[b]] += c;
        if (oddByte(static_cast<unsigned char>(b))) odd += c;
    }
    for (unsigned i = 0; i < 0x80; ++i) {
        const std::uint64_t c = std::uint64_t{codes[0][i]} + codes[1][i];
        if (c == 0) continue;
        counts[i & kClassBits] += c;
        if (i & kEuropeanBit) europeanChars += c;
        if (i & kKanaBit) kanaChars += c;
        nonAscii = true;
    }
    return at;
}

// Bytes beyond ASCII and NULs, eight at a time: a byte's top bit, and the top bit that adding
// 0x7F to its low seven bits leaves clear only for zero (a byte is one or the other, or neither).
std::uint64_t tellingBytes(std::string_view bytes) {
    constexpr std::uint64_t kTop = 0x8080808080808080u, kLow = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t n = 0;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + at, 8);
        const std::uint64_t nonZero = ((w & kLow) + kLow) | w;
        // Each byte 0 or 1, summed into the top byte.
        const std::uint64_t ones = ((w & kTop) >> 7) + ((~nonZero & kTop) >> 7);
        n += (ones * 0x0101010101010101u) >> 56;
    }
    for (; at < bytes.size(); ++at) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        n += b >= 0x80 || b == 0;
    }
    return n;
}

// Below this, a piece is scored character by character.
constexpr std::size_t kHistogramPiece = 256;

}  // namespace

UnclearEncodingError::UnclearEncodingError(const std::string& message,
                                           std::vector<TextEncoding> likely)
    : Error(message), likely_(std::move(likely)) {}

ForeignTextError::ForeignTextError(ForeignText kind, std::vector<TextEncoding> likely)
    : UnclearEncodingError("The text looks like " + std::string(foreignTextName(kind)) +
                               ", which is not converted",
                           std::move(likely)),
      kind_(kind) {}

UnclearEncodingError::UnclearEncodingError(std::vector<TextEncoding> likely)
    : Error(likely.empty() ? std::string("The text's encoding is unclear (it is valid in none of "
                                         "UTF-8, GBK, GB18030, Big5, UTF-16LE and UTF-16BE)")
                           : "The text's encoding is unclear (" + likelyText(likely) + "?)"),
      likely_(std::move(likely)) {}

double EncodingDetector::Candidate::score() const {
    const double prior = asciiCompatible(encoding) ? 0 : kUnmarkedUtf16;
    return prior + std::max(simplified, traditional);
}

EncodingDetector::EncodingDetector() {
    for (std::size_t i = 0; i < kEncodingCount; ++i)
        candidates_[i].encoding = static_cast<TextEncoding>(i);
}

void EncodingDetector::feed(std::string_view piece, bool last) {
    if (ended_) return;
    if (!startDone_) {
        // A byte-order mark decides; it may come cut over the first pieces.
        start_.append(piece);
        if (start_.size() < 4 && !last) return;
        startDone_ = true;
        if (const auto mark = encodingOfMark(start_)) {
            marked_ = true;
            winner_ = *mark;
            scoring_ = false;
            const std::string start = std::move(start_);
            feedBytes(std::string_view(start).substr(byteOrderMark(*mark).size()), last);
            return;
        }
        const std::string start = std::move(start_);
        feedBytes(start, last);
        return;
    }
    feedBytes(piece, last);
}

void EncodingDetector::feedBytes(std::string_view piece, bool last) {
    if (scoring_) {
        // Only as much as the sample needs is scored; the rest goes to the winner's check.
        std::size_t scored = piece.size();
        if (seen_ >= kScoredBytes && telling_ >= kTellingBytes) scored = 0;
        const std::string_view head = piece.substr(0, scored);
        telling_ += tellingBytes(head);
        seen_ += head.size();
        const bool headIsLast = last && scored == piece.size();
        // UTF-8 first: a text that is plainly UTF-8 needs no other reading, nor its bytes'
        // evidence of other encodings, and is decided at once.
        Candidate& utf8 = candidate(TextEncoding::Utf8);
        if (utf8.valid) score(utf8, head, headIsLast);
        const bool plain = plainUtf8();
        if (plain) {
            for (Candidate& other : candidates_) {
                if (&other != &utf8 && other.valid) {
                    other.valid = false;  // not read further
                    other.invalidAt = other.offset;
                }
            }
        } else {
            evidence_.feed(head);
            blocks_.feed(head, headIsLast);
            Candidate& gbk = candidate(TextEncoding::Gbk);
            Candidate& gb18030 = candidate(TextEncoding::Gb18030);
            for (Candidate& candidate : candidates_) {
                if (!candidate.valid || &candidate == &utf8) continue;
                // GB18030 reads as GBK does until GBK goes wrong (a four-byte code) or reads
                // the one byte 0x80 (GBK's euro), so it takes GBK's count while those agree.
                if (&candidate == &gb18030 && gb18030IsGbk_) {
                    if (gbk.valid && std::memchr(head.data(), 0x80, head.size()) == nullptr) {
                        gb18030 = gbk;
                        gb18030.encoding = TextEncoding::Gb18030;
                        continue;
                    }
                    gb18030IsGbk_ = false;
                }
                score(candidate, head, headIsLast);
            }
        }
        piece.remove_prefix(scored);
        if (plain || headIsLast || (seen_ >= kScoredBytes && telling_ >= kTellingBytes)) {
            scoring_ = false;
            decide();
            refuseForeignPart();
        }
        if (headIsLast) {
            ended_ = true;
            return;
        }
        if (scoring_) return;
    }
    if (!winner_) {
        ended_ = true;  // unclear: nothing more to learn
        return;
    }
    Candidate& chosen = candidate(*winner_);
    if (twoByte(*winner_)) {
        // The rest is looked at in blocks as it is checked, for a part in another encoding.
        blocks_.feed(piece, last);
        if (refuseForeignPart()) {
            ended_ = true;
            return;
        }
    }
    validate(chosen, piece, last);
    if (!chosen.valid || last) ended_ = true;
}

// A text read as GBK or Big5 with a part plainly in another encoding: refused by what that
// part looks like, as a text that is wholly so would be, rather than that part rewritten.
bool EncodingDetector::refuseForeignPart() {
    if (foreign_ || !winner_ || !twoByte(*winner_) || !blocks_.found()) return false;
    foreign_ = blocks_.found();
    likely_ = {*winner_};
    winner_.reset();
    return true;
}

EncodingDetector::Candidate& EncodingDetector::candidate(TextEncoding encoding) {
    return candidates_[static_cast<std::size_t>(encoding)];
}
const EncodingDetector::Candidate& EncodingDetector::candidate(TextEncoding encoding) const {
    return candidates_[static_cast<std::size_t>(encoding)];
}

// The piece after the bytes of a character the last one cut, which are taken from the
// candidate; `joined` holds them together where there are such bytes.
std::string_view EncodingDetector::withPending(Candidate& candidate, std::string_view piece,
                                               std::string& joined) {
    if (candidate.pending.empty()) return piece;
    joined = std::move(candidate.pending);
    candidate.pending.clear();
    joined.append(piece);
    return joined;
}

void EncodingDetector::score(Candidate& candidate, std::string_view piece, bool last) {
    const std::uint8_t* classes = bmpClasses();
    std::string joined;
    piece = withPending(candidate, piece, joined);
    std::uint64_t counts[kClassCount] = {};
    std::uint64_t odd = 0, europeanChars = 0, kanaChars = 0;
    const bool ascii = asciiCompatible(candidate.encoding);
    // The common characters by one table lookup each: two-byte codes, and UTF-16's BMP units;
    // the rest decoded one by one.
    const std::uint8_t* info = bmpCharInfo();
    const std::uint8_t* pairs = candidate.encoding == TextEncoding::Gbk ||
                                        candidate.encoding == TextEncoding::Gb18030 ||
                                        candidate.encoding == TextEncoding::Big5
                                    ? twoByteCharInfo(candidate.encoding)
                                    : nullptr;
    const bool utf16 = !ascii, littleEndian = candidate.encoding == TextEncoding::Utf16Le;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t n = piece.size();
    bool nonAscii = false;
    std::size_t at = 0;
    std::size_t runsFrom = 0;  // where the runs' loop is next taken
    while (at < n) {
        if (pairs && at >= runsFrom && n - at >= kHistogramPiece) {
            const std::size_t done = scorePairs(p + at, std::min<std::size_t>(n - at, std::size_t{1} << 30), pairs, counts, odd, europeanChars, kanaChars, nonAscii);
            at += done;
            // After few bytes (codes that are not two bytes, one after another), a while char by char.
            runsFrom = at + (done < kHistogramPiece ? kHistogramPiece : 0);
            if (at == n) break;
        }
        const unsigned b = p[at];
        if (ascii && b < 0x80) {
            ++counts[classes[b]];
            odd += oddByte(static_cast<unsigned char>(b));
            ++at;
            continue;
        }
        if (at + 1 < n && (pairs || utf16)) {
            const unsigned second = p[at + 1];
            const unsigned unit = littleEndian ? b | second << 8 : b << 8 | second;
            const std::uint8_t i = pairs ? pairs[(b & 0x7F) << 8 | second] : info[unit];
            if (i != kNoChar) {
                ++counts[i & kClassBits];
                europeanChars += (i & kEuropeanBit) != 0;
                kanaChars += (i & kKanaBit) != 0;
                nonAscii = nonAscii || pairs || unit >= 0x80;
                at += 2;
                continue;
            }
        }
        const DecodedChar c = decodeChar(candidate.encoding, piece.substr(at));
        if (c.status == DecodedChar::Incomplete && !last) break;
        if (c.status != DecodedChar::Ok) {
            candidate.valid = false;
            candidate.invalidAt = candidate.offset + at;
            break;
        }
        ++counts[c.codePoint < 0x10000 ? classes[c.codePoint]
                                       : static_cast<std::uint8_t>(classOutsideHan(c.codePoint))];
        nonAscii = nonAscii || c.codePoint >= 0x80;
        europeanChars += european(c.codePoint);
        kanaChars += japaneseKana(c.codePoint);
        if (candidate.encoding == TextEncoding::Utf8 && c.codePoint >= 0x80) {
            const int script = scriptOf(c.codePoint);
            if (script >= 0) ++candidate.scripts[std::min(script, kScripts - 1)];
        }
        at += c.length;
    }
    candidate.nonAscii = candidate.nonAscii || nonAscii;
    candidate.european += europeanChars;
    candidate.kana += kanaChars;
    candidate.oddBytes += odd;
    for (int k = 0; k < kClassCount; ++k) {
        if (counts[k] == 0) continue;
        candidate.simplified += kWeights.simplified[k] * static_cast<double>(counts[k]);
        candidate.traditional += kWeights.traditional[k] * static_cast<double>(counts[k]);
        candidate.chars += counts[k];
        candidate.classes[k] += counts[k];
    }
    candidate.offset += at;
    if (candidate.valid) candidate.pending.assign(piece.substr(at));
}

void EncodingDetector::validate(Candidate& candidate, std::string_view piece, bool last) {
    std::string joined;
    piece = withPending(candidate, piece, joined);
    std::size_t at = 0;
    if (candidate.encoding == TextEncoding::Utf8) at = validUtf8Prefix(piece);
    if (candidate.encoding == TextEncoding::Gbk) at = validGbkPrefix(piece);
    while (at < piece.size()) {
        const DecodedChar c = decodeChar(candidate.encoding, piece.substr(at));
        if (c.status == DecodedChar::Incomplete && !last) break;
        if (c.status != DecodedChar::Ok) {
            candidate.valid = false;
            candidate.invalidAt = candidate.offset + at;
            return;
        }
        at += c.length;
    }
    candidate.offset += at;
    candidate.pending.assign(piece.substr(at));
}

std::vector<EncodingDetector::Reading> EncodingDetector::readings() const {
    std::vector<Reading> readings;
    bool gbkValid = false, beyondAscii = false;
    for (const Candidate& candidate : candidates_) {
        if (candidate.encoding == TextEncoding::Gbk) gbkValid = candidate.valid;
        beyondAscii = beyondAscii || (candidate.valid && candidate.nonAscii &&
                                      asciiCompatible(candidate.encoding));
    }
    for (const Candidate& candidate : candidates_) {
        if (!candidate.valid) continue;
        // Readings that give the same characters count once: GB18030 is GBK where GBK is valid,
        // and ASCII reads alike in all but UTF-16.
        if (candidate.encoding == TextEncoding::Gb18030 && gbkValid) continue;
        if (!beyondAscii && asciiCompatible(candidate.encoding) &&
            candidate.encoding != TextEncoding::Gbk)
            continue;
        readings.push_back({candidate.encoding, candidate.score(), candidate.chars});
    }
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.score > b.score; });
    return readings;
}

void EncodingDetector::decide() {
    if (marked_) return;
    if (evidence_.iso2022()) {
        foreign_ = ForeignText::Iso2022;
        return;
    }
    if (evidence_.hz()) {
        foreign_ = ForeignText::Hz;
        return;
    }
    if (plainUtf8()) {
        winner_ = TextEncoding::Utf8;
    } else if (const Candidate& utf8 = candidate(TextEncoding::Utf8);
               !utf8.valid && beyondAscii(utf8) >= kUtf8Characters && oneScript(utf8)) {
        // UTF-8 for a few characters, then not: a UTF-8 text that went wrong, not GBK text.
        likely_ = {TextEncoding::Utf8};
        return;
    } else {
        decideByScores();
    }
    foreign_ = foreignText();
    if (!foreign_) return;
    // Refused, with the encodings the text is still valid in as the likely ones.
    std::vector<TextEncoding> likely;
    const auto add = [&](TextEncoding e) {
        if (candidate(e).valid && std::find(likely.begin(), likely.end(), e) == likely.end())
            likely.push_back(e);
    };
    if (winner_) add(*winner_);
    if (candidate(TextEncoding::Utf8).nonAscii) add(TextEncoding::Utf8);
    for (const TextEncoding e : likely_) add(e);
    likely_ = std::move(likely);
    winner_.reset();
}

// Whether a reading's letters are mostly of one script, as a text's are.
bool EncodingDetector::oneScript(const Candidate& c) {
    std::uint64_t all = 0, most = 0;
    for (const std::uint64_t n : c.scripts) {
        all += n;
        most = std::max(most, n);
    }
    return most * 5 >= all * 4;
}

// Characters beyond ASCII that a reading decoded (C0 controls and NUL count as ASCII).
std::uint64_t EncodingDetector::beyondAscii(const Candidate& c) {
    const std::uint64_t* k = c.classes;
    return c.chars - std::min(c.chars, k[kAscii] + k[kLower] + k[kUpper] + k[kNul] + k[kControl]);
}

// Valid UTF-8 beyond ASCII: a few characters of it, or letters and signs of European text
// among ASCII words (eight letters at least for one such letter, or for letters of several
// scripts: a GBK character now and then reads as one).
bool EncodingDetector::plainUtf8() const {
    const Candidate& utf8 = candidate(TextEncoding::Utf8);
    if (!utf8.valid || !utf8.nonAscii) return false;
    const std::uint64_t beyond = beyondAscii(utf8);
    if (beyond >= kUtf8Characters && (oneScript(utf8) || beyond >= kUtf8AnyScripts)) return true;
    return beyond > 0 && utf8.european == beyond && utf8.classes[kControl] == 0 &&
           utf8.classes[kNul] == 0 &&
           evidence_.asciiLetters() >= (beyond >= 2 && oneScript(utf8) ? 3 * beyond : std::max<std::uint64_t>(8, 3 * beyond));
}

// What the text plainly is, when it is no Chinese text in the encoding found (or in none).
std::optional<ForeignText> EncodingDetector::foreignText() const {
    const Candidate* won = winner_ ? &candidate(*winner_) : nullptr;
    // Read as GBK or Big5, or unclear between readings that are not UTF-16.
    const bool twoByte = won ? won->encoding == TextEncoding::Gbk || won->encoding == TextEncoding::Gb18030 ||
                                   won->encoding == TextEncoding::Big5
                             : std::none_of(likely_.begin(), likely_.end(),
                                            [](TextEncoding e) { return !asciiCompatible(e); });
    if ((!won || asciiCompatible(won->encoding)) && evidence_.binary()) return ForeignText::Binary;
    if (won && won->encoding == TextEncoding::Utf8) {
        // Plain UTF-8 is decided before its bytes' evidence is counted: its own NULs and controls.
        if (won->oddBytes >= 4 && won->oddBytes * 100 > won->chars) return ForeignText::Binary;
    }
    // The other East Asian encodings, whatever reading won but plain UTF-8.
    const bool utf8 = won && won->encoding == TextEncoding::Utf8;
    if (!utf8 && evidence_.eucJp()) return ForeignText::EucJp;
    if (!utf8 && (evidence_.eucKr() || evidence_.eucKrWords())) return ForeignText::EucKr;
    if (!utf8 && evidence_.shiftJis()) return ForeignText::ShiftJis;
    // Japanese or Korean in the encodings read here, whose Han characters a conversion would
    // rewrite: by the characters read.
    // Kana throughout, or a kana for every six Han characters or fewer (現在の値, 内に): a
    // Chinese text quotes a Japanese word now and then, but among far more of its own.
    if (won) {
        const std::uint64_t kana = won->kana, han = hanCount(won->classes);
        if ((kana >= 3 && kana * 8 >= kana + han) || (kana >= 1 && han >= 1 && kana * 6 >= han))
            return twoByte && won->encoding != TextEncoding::Big5 ? ForeignText::EucJp : ForeignText::Japanese;
    }
    if (won && !twoByte) {
        const std::uint64_t hangul = won->classes[kHangul], han = hanCount(won->classes);
        if (han > 0 && hangul >= 3 && hangul >= han) return ForeignText::Korean;
    }
    const bool big5 = won ? won->encoding == TextEncoding::Big5 : candidate(TextEncoding::Big5).valid;
    if (twoByte && evidence_.eightBit(big5)) return ForeignText::EightBit;
    // UTF-16 with no mark: NUL characters are data's (big-endian numbers), and a few letters
    // with accents inside ASCII words, with no NUL, an 8-bit text's (UTF-16's ASCII has NULs,
    // and its Han characters make bytes beyond ASCII about half its bytes).
    if (won && !asciiCompatible(won->encoding)) {
        const std::uint64_t nul = won->classes[kNul];
        if (nul >= 4 && nul * 100 > won->chars) return ForeignText::Binary;
        if (evidence_.eightBitBytes() && evidence_.fewHigh() && evidence_.words() &&
            won->score() < kPoorMean * static_cast<double>(won->chars) && evidence_.eightBit(false))
            return ForeignText::EightBit;
    }
    // A word or two of Cyrillic, Greek or Hebrew letters, read as GBK or Big5: their bytes all
    // among the alphabet's, and the characters read from them rare in Chinese text (GB2312's
    // second level, seldom a character in a thousand there) or their pairs too many to be
    // chance.
    if (won && twoByte) {
        const std::uint64_t* k = won->classes;
        const std::uint64_t han = hanCount(k);
        std::uint64_t rare = k[kHanExtra], rareInBoth = k[kHanExtra];
        for (int level = 1; level < kHanLevels; ++level) {
            for (int other = 0; other < kHanLevels; ++other) {
                rare += won->encoding == TextEncoding::Big5 ? k[kHan + other * kHanLevels + level]
                                                            : k[kHan + level * kHanLevels + other];
                if (other > 0) rareInBoth += k[kHan + level * kHanLevels + other];
            }
        }
        if ((han >= 5 && rare * 5 >= han * 2 && evidence_.alphabetic(3, 7)) || evidence_.alphabetic(6))
            return ForeignText::EightBit;
        // Characters nearly all rare in both standards: no Chinese text, whatever it is.
        if (han >= 4 && rareInBoth * 4 >= han * 3)
            return evidence_.shiftJisValid() ? ForeignText::ShiftJis : ForeignText::EightBit;
        // ASCII words with a Han character or two among neither standard's common ones: an
        // accented letter and the letter after it, read as one character (ús obsolet de...).
        if (han > 0 && han <= 3 && rareInBoth == han && evidence_.asciiLetters() >= 4 * han)
            return ForeignText::EightBit;
    }
    // Valid in none: European text in an 8-bit encoding has few bytes beyond ASCII, unless it
    // is plainly a UTF-8 text that went wrong.
    if (!won && likely_.empty() && evidence_.sparseHigh()) return ForeignText::EightBit;
    if (!won && likely_.size() == 1 && !candidate(likely_[0]).valid && evidence_.sparseHigh() &&
        !(likely_[0] == TextEncoding::Utf8 && beyondAscii(candidate(likely_[0])) >= kUtf8Characters &&
          oneScript(candidate(likely_[0]))))
        return ForeignText::EightBit;
    return std::nullopt;
}

void EncodingDetector::decideByScores() {
    std::vector<Reading> readings = this->readings();
    if (evidence_.mostlyAscii()) {
        std::erase_if(readings, [](const Reading& r) { return !asciiCompatible(r.encoding); });
    }
    const auto meanAtLeast = [](double score, std::uint64_t chars, double mean) {
        return chars == 0 || score >= mean * static_cast<double>(chars);
    };
    // Bytes beyond ASCII that are valid UTF-8 throughout are rarely anything else, whatever
    // the characters; a reading valid alone need only be more than noise.
    const bool utf8 = !readings.empty() && readings[0].encoding == TextEncoding::Utf8 &&
                      candidate(TextEncoding::Utf8).nonAscii;
    // UTF-16 with no mark, alone, must read as text: binary data often is valid UTF-16.
    const bool alone = readings.size() == 1 && asciiCompatible(readings[0].encoding);
    const double least = utf8 ? -1e300 : alone ? kLeastMeanAlone : kLeastMean;
    if (!readings.empty() && meanAtLeast(readings[0].score, readings[0].chars, least)) {
        if (readings[0].chars == 0 || readings.size() == 1 ||
            readings[0].score - readings[1].score >= kClearMargin) {
            winner_ = readings[0].encoding;
            return;
        }
        for (const Reading& r : readings) {
            if (readings[0].score - r.score < kClearMargin) likely_.push_back(r.encoding);
        }
        return;
    }
    // No reading is plausible. The text may be one that went wrong part of the way (a byte
    // lost, the end cut off): of the readings that held out at least half as long as any, the
    // most plausible as far as it went is the one to name, if it was plausible.
    std::uint64_t furthest = 0;
    for (const Candidate& candidate : candidates_) {
        if (!candidate.valid) furthest = std::max(furthest, candidate.invalidAt);
    }
    const Candidate* best = nullptr;
    const auto mean = [](const Candidate& c) { return c.score() / static_cast<double>(c.chars); };
    for (const Candidate& candidate : candidates_) {
        if (!candidate.valid && candidate.chars > 0 && candidate.invalidAt * 2 >= furthest &&
            (!best || mean(candidate) > mean(*best)))
            best = &candidate;
    }
    if (best && mean(*best) >= kLeastMean) {
        likely_.push_back(best->encoding);
        return;
    }
    for (const Reading& r : readings)
        likely_.push_back(r.encoding);
}

TextEncoding EncodingDetector::encoding() const {
    if (foreign_) throw ForeignTextError(*foreign_, likely_);
    if (winner_) {
        const Candidate& chosen = candidate(*winner_);
        if (!chosen.valid)
            throw EncodingError(encodingName(chosen.encoding),
                                chosen.invalidAt + (marked_ ? byteOrderMark(*winner_).size() : 0));
        return *winner_;
    }
    if (likely_.size() == 1 && !candidate(likely_[0]).valid)
        throw EncodingError(encodingName(likely_[0]), candidate(likely_[0]).invalidAt);
    throw UnclearEncodingError(likely_);
}

std::optional<TextEncoding> EncodingDetector::named() const {
    if (foreign_) return std::nullopt;
    if (winner_) return winner_;
    if (likely_.size() == 1 && !candidate(likely_[0]).valid) return likely_[0];
    return std::nullopt;
}

TextEncoding detectEncoding(std::string_view text) {
    EncodingDetector detector;
    detector.feed(text, true);
    return detector.encoding();
}

}  // namespace tesmadil
