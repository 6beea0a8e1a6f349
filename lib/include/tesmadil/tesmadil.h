// Tesmadil: Chinese text between simplified and traditional characters, with the table of
// 2,553 character pairs of the Tesmadil program, giving exactly its result.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tesmadil/version.h"

#if defined(TESMADIL_STATIC)
#define TESMADIL_API
#elif defined(_WIN32)
#if defined(TESMADIL_BUILDING_LIBRARY)
#define TESMADIL_API __declspec(dllexport)
#else
#define TESMADIL_API __declspec(dllimport)
#endif
#else
#define TESMADIL_API __attribute__((visibility("default")))
#endif
// A member of an exported class that only the library calls, kept out of its exports.
#if defined(_WIN32)
#define TESMADIL_LOCAL
#else
#define TESMADIL_LOCAL __attribute__((visibility("hidden")))
#endif

namespace tesmadil {

// The encoding of a text given to the calls below.
enum class Encoding {
    Utf8,     // the default; a byte-order mark at the start is kept
    Gbk,      // code page 936, byte for byte: every byte string is accepted
    Gb18030,  // GBK's superset, for characters outside GBK
    Utf16Le,  // with or without a byte-order mark; the result always has one
    Utf16Be,
    Big5,     // code page 950; a character it cannot hold in the result is an error
    // Found from the text: a byte-order mark decides (UTF-8, UTF-16LE, UTF-16BE, GB18030);
    // else the encoding among these six whose reading is clearly the most likely as Chinese
    // text, checked to the end of the text. A text too short to tell (two GBK characters may be
    // two Big5 ones) or valid in none is refused with ConversionError, offset 0: "The text's
    // encoding is unclear (GBK or Big5?). Name its encoding." A StreamConverter holds the
    // pieces it scans until it can tell: a few thousand bytes beyond ASCII.
    Auto,
};

// Whose traditional forms a conversion by words writes (to traditional) or reads (to
// simplified): the dictionary's standard ones, or Taiwan's or Hong Kong's (為/爲, 裡/裏).
enum class Region { Standard, Taiwan, HongKong };

// A word of the user's own, simplified then traditional, in UTF-8; it wins over the dictionary.
using Word = std::pair<std::string, std::string>;

// The settings of a conversion, each set by name and the others left at their defaults:
//
//     tesmadil::Options().annotate(true).encoding(tesmadil::Encoding::Auto)
//
// Its layout is the library's own, so settings can come in later versions without a rebuild
// of the programs that use it. Each setter returns the options for the next one; keep the
// options themselves (a variable), not a reference to a temporary's.
class TESMADIL_API Options {
  public:
    Options();
    ~Options();
    Options(const Options& other);
    Options(Options&& other) noexcept;  // leaves `other` with the defaults
    Options& operator=(const Options& other);
    Options& operator=(Options&& other) noexcept;

    // Writes each converted character with its counterpart, as 国(國) followed by a space.
    Options& annotate(bool on);
    bool annotate() const noexcept;
    // The text's encoding: UTF-8 unless set.
    Options& encoding(Encoding encoding);
    Encoding encoding() const noexcept;
    // Whether a UTF-16 result starts with a byte-order mark even where the text had none (the
    // default: a UTF-16 file reads right anywhere). False, for texts converted piece by piece
    // (lines, say) and joined: a result has a mark only where its text had one.
    Options& mark(bool on);
    bool mark() const noexcept;
    // By words instead of the table's rule (off unless set): the text is cut into the words of
    // its likeliest reading, each word takes its form from a dictionary of words, and a
    // character outside any word its usual form: 头发 becomes 頭髮, 系统 系統.
    Options& phrases(bool on);
    bool phrases() const noexcept;
    // With phrases: the region's character forms (Standard unless set).
    Options& region(Region region);
    Region region() const noexcept;
    // With a region: its own words too (off unless set): 软件 becomes 軟體 and 鼠标 滑鼠 in
    // Taiwan; to simplified, 軟體 becomes 软件.
    Options& regionWords(bool on);
    bool regionWords() const noexcept;
    // With phrases: the user's own words, which win over the dictionary's. Each is two words of
    // Han characters; the converter made with other words throws std::invalid_argument.
    Options& words(std::vector<Word> words);
    const std::vector<Word>& words() const noexcept;

  private:
    struct Impl;
    TESMADIL_LOCAL const Impl& get() const noexcept;
    TESMADIL_LOCAL Impl& set();
    std::unique_ptr<Impl> impl_;  // none while every setting is its default
};

// A character of several forms that no word decided, in a conversion by words: a person may
// check just these.
struct Uncertain {
    std::uint64_t offset = 0;  // of its first byte, in the text given
    std::string character;     // in UTF-8, as the three below
    std::string chosen;        // the form written: the character's usual one
    std::vector<std::string> others;
};

// A text that is not valid in its stated encoding, or whose result that encoding cannot hold.
// offset() is the byte of the text that is not valid, or the character that cannot be
// written; what() says which, in UTF-8.
class TESMADIL_API ConversionError : public std::runtime_error {
  public:
    ConversionError(const std::string& message, std::uint64_t offset);
    std::uint64_t offset() const noexcept { return offset_; }

  private:
    std::uint64_t offset_;
};

// One call for a whole text, which comes back in its own encoding. Characters the table does
// not convert come out as they went in. The conversion is character by character, 里面
// becoming 裏麵, unless Options::phrases asks for it by words (裏面). Throws ConversionError for a text that is not valid in its encoding, or whose
// result that encoding cannot hold (Big5 has no simplified characters).
TESMADIL_API std::string toTraditional(std::string_view text, const Options& options = {});
TESMADIL_API std::string toSimplified(std::string_view text, const Options& options = {});

// The same for GBK bytes, exactly as the Tesmadil window converts them; never throws for the
// text.
//
//     tesmadil::gbkToTraditional(gbk, {.annotate = true});
struct GbkOptions {
    bool annotate = false;  // as Options::annotate
};
TESMADIL_API std::string gbkToTraditional(std::string_view gbk, const GbkOptions& options = {});
TESMADIL_API std::string gbkToSimplified(std::string_view gbk, const GbkOptions& options = {});
// The earlier spelling, with the annotation as a bare bool.
[[deprecated("name the option: gbkToTraditional(gbk, {.annotate = true})")]]
TESMADIL_API std::string gbkToTraditional(std::string_view gbk, bool annotate);
[[deprecated("name the option: gbkToSimplified(gbk, {.annotate = true})")]]
TESMADIL_API std::string gbkToSimplified(std::string_view gbk, bool annotate);

enum class Target { Traditional, Simplified };

// The settings chosen once, for many texts. The tables behind a direction and annotation are
// made the first time any call needs them and shared by every call after, so a short text
// costs about as much as its walk through the table; the calls below are made on it. A
// converter is cheap to copy and never changes, so any number of threads may share one.
//
//     const tesmadil::Converter converter(tesmadil::Target::Traditional);
//     for (const std::string& title : titles) out.push_back(converter.convert(title));
//
// Throws std::invalid_argument for options that cannot be met: a user's word that is not Han
// characters, or a region or words without phrases (a StreamConverter too).
class TESMADIL_API Converter {
  public:
    explicit Converter(Target target, const Options& options = {});
    ~Converter();
    Converter(const Converter& other);
    Converter(Converter&& other) noexcept;
    Converter& operator=(const Converter& other);
    Converter& operator=(Converter&& other) noexcept;

    // The text converted, in its own encoding; throws ConversionError as toTraditional does.
    std::string convert(std::string_view text) const;
    // The same, appended to `out` (which keeps its room from call to call); on an error `out`
    // is as it was.
    void convert(std::string_view text, std::string& out) const;
    // By words (Options::phrases): the same, and each character of several forms that no word
    // decided appended to `uncertain`, in order (on an error, as it was). Throws
    // std::logic_error for a converter by the table's rule, which decides no character by words.
    void convert(std::string_view text, std::string& out, std::vector<Uncertain>& uncertain) const;

    Target target() const noexcept;
    const Options& options() const noexcept;

  private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

// A text too large to hold, converted in pieces with bounded memory. Which table entries apply
// depends on the whole text, so it is read twice: every piece through scan(), then the same
// bytes again through convert() (pieces may be cut anywhere, also differently the second
// time), the last call of each reading with `last`.
//
//     tesmadil::StreamConverter converter(tesmadil::Target::Traditional);
//     for (each piece, p == final) converter.scan(piece, p == final);
//     for (each piece again) converter.convert(piece, p == final, out);
//
// It moves (to be returned, or kept in a vector) but is not copied; one moved from throws
// std::logic_error when used.
class TESMADIL_API StreamConverter {
  public:
    explicit StreamConverter(Target target, const Options& options = {});
    ~StreamConverter();
    StreamConverter(StreamConverter&&) noexcept;
    StreamConverter& operator=(StreamConverter&&) noexcept;
    StreamConverter(const StreamConverter&) = delete;
    StreamConverter& operator=(const StreamConverter&) = delete;

    // Throws ConversionError at the first byte that is not valid; std::logic_error once the
    // last piece has been scanned.
    void scan(std::string_view piece, bool last);
    // Appends the converted piece to `out`. Throws std::logic_error before scan() has taken
    // the last piece (until then, what the text converts to is not known), and once convert()
    // has taken the last piece.
    void convert(std::string_view piece, bool last, std::string& out);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The library's version, as "1.03": that of the library loaded, where TESMADIL_VERSION_STRING
// is that of the header compiled against.
TESMADIL_API const char* version() noexcept;

}  // namespace tesmadil
