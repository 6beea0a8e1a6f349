#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine/Direction.h"
#include "core/encoding/DefaultEncoding.h"
#include "core/encoding/TextCodec.h"
#include "core/words/WordOptions.h"

namespace tesmadil::cli {

struct ConvertOptions {
    tesmadil::Direction direction = tesmadil::Direction::JTF;
    bool annotate = false;
    // By words (--phrases) rather than by the table's rule.
    bool phrases = false;
    // With --phrases: each character of several forms that no word decided, on standard error.
    bool reportUncertain = false;
    // With --phrases: Taiwan's or Hong Kong's forms (--region=tw|hk).
    words::Region region = words::Region::Standard;
    // With --region: the region's own words too (软件 -> 軟體), --region-words.
    bool regionWords = false;
    // With --phrases: a UTF-8 file of the user's words (--words=FILE), which win.
    std::optional<std::string> wordsFile;
    // Nothing: found from the text (EncodingDetector), as the converter's default is.
    std::optional<tesmadil::TextEncoding> encoding = defaultEncoding(BytesCaller::Converter);
    // Nothing: the input's.
    std::optional<tesmadil::TextEncoding> outputEncoding;
    std::optional<std::string> input;   // none or "-": standard input
    std::optional<std::string> output;  // none: standard output
    // Several files at once: each converted into this folder under its own name, or over
    // itself (inPlace). Then `inputs` holds them and `input` and `output` stay empty.
    std::vector<std::string> inputs;
    std::optional<std::string> outputFolder;
    bool inPlace = false;
    // A pipe read twice is kept in a temporary file meanwhile, up to this many bytes (0: no
    // limit), so that endless input does not fill the disk.
    std::uint64_t spoolLimit = std::uint64_t{1} << 30;
    bool help = false;
    bool version = false;
};

// A command line that cannot be understood; the message says why.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

ConvertOptions parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText(const std::string& program);

}  // namespace tesmadil::cli
