// Tesmadil: Chinese text between simplified and traditional characters, with the table of
// 2,553 character pairs of the Tesmadil program, giving exactly its result.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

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

struct Options {
    // Writes each converted character with its counterpart, as 国(國) followed by a space.
    bool annotate = false;
    Encoding encoding = Encoding::Utf8;
    // Whether a UTF-16 result starts with a byte-order mark even where the text had none (the
    // default: a UTF-16 file reads right anywhere). False, for texts converted piece by piece
    // (lines, say) and joined: a result has a mark only where its text had one.
    bool mark = true;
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
// not convert come out as they went in. The conversion is character by character: 里面
// becomes 裏麵. Throws ConversionError for a text that is not valid in its encoding, or whose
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
class TESMADIL_API Converter {
  public:
    explicit Converter(Target target, const Options& options = {});

    // The text converted, in its own encoding; throws ConversionError as toTraditional does.
    std::string convert(std::string_view text) const;
    // The same, appended to `out` (which keeps its room from call to call); on an error `out`
    // is as it was.
    void convert(std::string_view text, std::string& out) const;

    Target target() const noexcept { return target_; }
    const Options& options() const noexcept { return options_; }

  private:
    struct Tables;
    const Tables* tables_;
    Target target_;
    Options options_;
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
