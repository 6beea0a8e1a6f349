/*
 * Turns a command line into ConvertOptions with getopt_long. parseCommandLine builds a C-style
 * argv with a program name in front and scans it; each option found goes to takeOption, then
 * takeFiles takes the words left over, and checkCombinations refuses options that need others or
 * clash. Every wrong input ends in a UsageError whose message names the option as the user wrote
 * it. getopt's globals (optind, optarg, optopt, opterr) are the state these functions share, so
 * they run only in this order within one scan. usageText is the help that describes the same
 * options.
 */
#include "cli/CommandLine.h"

#include <getopt.h>

#include <utility>

#include "core/encoding/EncodingNames.h"
#include "core/files/EscapedName.h"
#include "core/words/RegionName.h"

namespace tesmadil::cli {
namespace {

tesmadil::Direction parseDirection(const std::string& value) {
    // The match is exact and case-sensitive: "Traditional" is refused.
    if (value == "traditional") return tesmadil::Direction::JTF;
    if (value == "simplified") return tesmadil::Direction::FTJ;
    throw UsageError("--to takes 'traditional' or 'simplified', not '" + value + "'");
}

// The encodings by the names Python's codecs know them by (core's one table); "auto" is
// nothing. Reading "utf-16" needs the mark, which only -e auto looks for.
std::optional<tesmadil::TextEncoding> parseEncoding(const char* option, const std::string& value,
                                                    bool automatic) {
    // `automatic` is true only for --encoding, the one option that may detect the encoding.
    const tesmadil::NamedEncoding named = tesmadil::lookupEncodingName(value);
    switch (named.kind) {
    case tesmadil::NamedEncoding::Automatic:
        // No encoding means the text's own encoding is found when it is read.
        if (automatic) return std::nullopt;
        throw UsageError(std::string(option) + " takes the encoding to write in, not 'auto': use " +
                         tesmadil::acceptedEncodingNames(false));
    case tesmadil::NamedEncoding::Text:
        return named.encoding;
    case tesmadil::NamedEncoding::Utf16ByMark:
        // Output in "utf-16" is allowed, but input is refused, because reading it needs the byte
        // order, which only "auto" takes from the mark.
        if (!automatic) return named.encoding;  // written with a mark, as Python writes it
        throw UsageError(std::string(option) + " '" + value +
                         "': name the byte order, 'utf-16le' or 'utf-16be' ('auto' reads it "
                         "from the byte-order mark)");
    case tesmadil::NamedEncoding::Unsupported:
        throw UsageError(std::string(option) + ": " +
                         tesmadil::refusedEncodingMessage(value, named, automatic));
    case tesmadil::NamedEncoding::Unknown:
        // An unknown name, and any kind not handled above, falls through to the message listing
        // the accepted names.
        break;
    }
    throw UsageError(std::string(option) + " takes " + tesmadil::acceptedEncodingNames(automatic) +
                     ", not '" + value + "'");
}

// A size as people write it: bytes, or with K, M, G or T (powers of 1,024).
std::uint64_t parseSize(const std::string& value) {
    std::size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    const std::string unit = value.substr(digits);
    int shift = -1;
    // Units match exactly, so "500m" and "500MB" are refused; no unit at all means bytes.
    for (const auto& [name, bits] : {std::pair{"", 0}, std::pair{"K", 10}, std::pair{"M", 20},
                                     std::pair{"G", 30}, std::pair{"T", 40}}) {
        if (unit == name) shift = bits;
    }
    // A value with no digits, such as "-5", "M" or "1.5G", is refused here; so are more than 12
    // digits and an unknown unit. For "500M": 500 << 20 = 524,288,000.
    if (digits == 0 || digits > 12 || shift < 0)
        throw UsageError("--spool-limit takes a size such as 500M or 2G, not '" + value + "'");
    return std::stoull(value.substr(0, digits)) << shift;
}

// The name of an option that lacks its value: the long name as written, or the letter.
std::string optionName(const std::string& written, int letter) {
    // For "--output=" the part before '=' is given, so "--output=" is named "--output"; a short
    // option is named by its letter, as "-t".
    if (written.rfind("--", 0) == 0) return written.substr(0, written.find('='));
    return "-" + std::string(1, static_cast<char>(letter));
}

// An unknown letter, named with the word it is in: "-dash.txt" is a file only after "--". The
// word is the one getopt is still inside, or, once it has moved past it, the one before.
std::string unknownLetterText(int argc, char* const* argv, int letter) {
    const auto holds = [&](int i) {
        const std::string word = i < argc ? argv[i] : "";
        return word.size() > 1 && word[0] == '-' && word[1] != '-' &&
               word.find(static_cast<char>(letter), 1) != std::string::npos;
    };
    // Grouped letters keep optind on their word until the last one is read: for "-dash.txt", 'd'
    // is unknown at once, optind still points at that word, and the message quotes it.
    const int at = holds(optind) ? optind : optind - 1;
    const std::string word = at > 0 && at < argc ? argv[at] : "";
    std::string text = "unknown option '-" + escapedName(std::string(1, static_cast<char>(letter))) + "'";
    // A word of two characters is the option alone, so it gets no hint about files.
    if (word.size() > 2) {
        text += " in '" + escapedName(word) + "' (a file whose name starts with '-' goes after '--': -- " +
                escapedName(word) + ")";
    }
    return text;
}

// The usual forms, as getopt_long reads them: "-tsimplified", "-ae", "--enc=utf-8", options
// after the file, and "--" before a file whose name starts with "-".
const option kLongOptions[] = {
    {"to", required_argument, nullptr, 't'},
    {"encoding", required_argument, nullptr, 'e'},
    {"output-encoding", required_argument, nullptr, 'E'},
    {"annotate", no_argument, nullptr, 'a'},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, 'D'},
    {"in-place", no_argument, nullptr, 'i'},
    {"spool-limit", required_argument, nullptr, 'S'},
    {"phrases", no_argument, nullptr, 'P'},
    {"report-uncertain", no_argument, nullptr, 'U'},
    {"region", required_argument, nullptr, 'R'},
    {"region-words", no_argument, nullptr, 'G'},
    {"words", required_argument, nullptr, 'W'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// One option getopt_long returned (`c`, its value in optarg), as the user wrote it (`written`).
void takeOption(int c, const std::string& written, int argc, char* const* argv, ConvertOptions& options) {
    // S, P, U, G, W and R are not in the short option string, so those options exist only in their
    // long forms; "-P" is an unknown letter.
    switch (c) {
    case 't':
        options.direction = parseDirection(optarg);
        break;
    case 'e':
        options.encoding = parseEncoding("--encoding", optarg, true);
        break;
    case 'E':
        options.outputEncoding = parseEncoding("--output-encoding", optarg, false);
        break;
    case 'a':
        options.annotate = true;
        break;
    case 'o':
        options.output = optarg;
        // An empty name is refused before "-" is checked for.
        if (options.output->empty()) throw UsageError("the output file name is empty");
        // "-" is standard output, as it is standard input for the input file.
        if (*options.output == "-") options.output.reset();
        break;
    case 'D':
        options.outputFolder = optarg;
        if (options.outputFolder->empty()) throw UsageError("the output folder name is empty");
        break;
    case 'i':
        options.inPlace = true;
        break;
    case 'S':
        options.spoolLimit = parseSize(optarg);
        break;
    case 'P':
        options.phrases = true;
        break;
    case 'U':
        options.reportUncertain = true;
        break;
    case 'G':
        options.regionWords = true;
        break;
    case 'W':
        options.wordsFile = optarg;
        break;
    case 'R':
        // Any name regionOfName does not know ends in a UsageError.
        if (const auto region = words::regionOfName(optarg)) {
            options.region = *region;
        } else {
            throw UsageError("--region takes 'tw' or 'hk', not '" + std::string(optarg) + "'");
        }
        break;
    case 'h':
        options.help = true;
        break;
    case 'V':
        options.version = true;
        break;
    // getopt_long returns ':' because the option string starts with ':'; optopt then holds the
    // letter of the option that lacks its value.
    case ':':
        throw UsageError("option '" + optionName(written, optopt) + "' needs a value");
    default:
        // optopt is set for an unknown short letter and is 0 for an unknown long option, which is
        // named by its word up to '='.
        if (optopt != 0) throw UsageError(unknownLetterText(argc, argv, optopt));
        throw UsageError("unknown option '" +
                         escapedName(written.substr(0, written.find('='))) + "'");
    }
}

// The words after the options: the one input file, or with --output-dir or --in-place each file.
void takeFiles(int argc, char* const* argv, ConvertOptions& options) {
    // Without --output-dir or --in-place only one file is accepted; with either, every word is a
    // file.
    const bool many = options.outputFolder || options.inPlace;
    for (int i = optind; i < argc; ++i) {
        if (many) {
            options.inputs.emplace_back(argv[i]);
            continue;
        }
        if (options.input) throw UsageError("only one input file may be given (or use --output-dir or --in-place)");
        options.input = argv[i];
    }
}

// Options that go only with others, or not together.
void checkCombinations(const ConvertOptions& options) {
    // --phrases is the condition for --report-uncertain, --region and --words; --region-words also
    // needs a --region other than Standard.
    if (options.reportUncertain && !options.phrases)
        throw UsageError("--report-uncertain goes with --phrases");
    if (options.region != words::Region::Standard && !options.phrases)
        throw UsageError("--region goes with --phrases");
    if (options.regionWords && (options.region == words::Region::Standard || !options.phrases))
        throw UsageError("--region-words goes with --phrases and --region");
    if (options.wordsFile && !options.phrases) throw UsageError("--words goes with --phrases");
    // The checks below concern only the mode that takes many files.
    if (!options.outputFolder && !options.inPlace) return;
    if (options.outputFolder && options.inPlace)
        throw UsageError("--output-dir and --in-place do not go together");
    if (options.output) throw UsageError("--output does not go with --output-dir or --in-place");
    if (options.inputs.empty()) throw UsageError("--output-dir and --in-place need files");
    for (const auto& input : options.inputs) {
        // "-" is standard input, which has no file to write back to or to name in a folder.
        if (input == "-") throw UsageError("standard input cannot be converted in place or into a folder");
    }
}

}  // namespace

ConvertOptions parseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    // All the words are stored before argv is built, since a growing vector may move its strings
    // and leave argv's pointers dangling.
    words.reserve(arguments.size() + 1);
    words.emplace_back("tesmadil-convert");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    // argv ends in a null pointer, as C's argv does.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ConvertOptions options;
    // With opterr at 0 getopt prints nothing itself; every message comes from a UsageError.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called more than once
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv.data(), ":t:e:E:ao:D:ihV", kLongOptions, &index);
        // -1 ends the scan; getopt_long has then moved the file words, which may stand between
        // options, to the end, starting at optind.
        if (c == -1) break;
        // The option as the user wrote it, for the messages.
        takeOption(c, argv[static_cast<std::size_t>(optind - 1)], argc, argv.data(), options);
    }
    // The files are taken before the checks, because the checks for --output-dir and --in-place
    // need the list of inputs.
    takeFiles(argc, argv.data(), options);
    checkCombinations(options);
    return options;
}

std::string usageText(const std::string& program) {
    // The program name is used twice, once for each form of the command.
    return "Usage: " + program +
           " [OPTION]... [FILE]\n"
           "  or:  " + program + " [OPTION]... --output-dir=DIR|--in-place FILE...\n"
           "Convert a Chinese text between simplified and traditional\n"
           "characters with Tesmadil's table of 2,553 character pairs.\n"
           "With no FILE, or when FILE is -, read standard input.\n"
           "\n"
           "  -t, --to=DIRECTION   traditional (the default) or simplified\n"
           "  -e, --encoding=NAME  the text's encoding: auto (the default: a byte-order\n"
           "                       mark decides, else the reading most likely as Chinese\n"
           "                       text; a text too short to tell is refused), gbk (byte\n"
           "                       for byte, as the window's files), gb18030, utf-8,\n"
           "                       utf-16le, utf-16be or big5, or the names Python's\n"
           "                       codecs give them (cp936, u8, gb2312...)\n"
           "  -E, --output-encoding=NAME\n"
           "                       write in this encoding instead of the text's own;\n"
           "                       a character it cannot hold is an error\n"
           "  -a, --annotate       write each converted character with its counterpart,\n"
           "                       as 国(國) followed by a space\n"
           "      --phrases        by words: each word in the form its meaning takes\n"
           "                       (系统 -> 系統, 头发 -> 頭髮), from OpenCC's dictionaries,\n"
           "                       rather than the table's rule\n"
           "      --region=tw|hk   with --phrases, Taiwan's or Hong Kong's forms of\n"
           "                       characters (為 for 爲, 裡 for 裏), both ways\n"
           "      --words=FILE     with --phrases, your own words, which win: a UTF-8\n"
           "                       file of lines 'simplified<TAB>traditional'\n"
           "      --report-uncertain  with --phrases, list on standard error each\n"
           "                       character of several forms that no word decided\n"
           "                       (file:line:column: character, chosen, others)\n"
           "  -o, --output=FILE    write to FILE (replaced as a whole) instead of\n"
           "                       standard output\n"
           "  -D, --output-dir=DIR convert every FILE given into DIR, under its own name\n"
           "  -i, --in-place       convert every FILE given over itself\n"
           "      --spool-limit=SIZE  keep at most SIZE (1G to start with; 0: no limit)\n"
           "                       of standard input for a second reading, where the\n"
           "                       encoding needs one (not for -e gbk)\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be read or written or the\n"
           "text is not valid in its encoding, 2 when the command line is wrong.\n";
}

}  // namespace tesmadil::cli
