#include "cli/CommandLine.h"

#include <getopt.h>

namespace tesmadil::cli {
namespace {

tesmadil::Direction parseDirection(const std::string& value) {
    if (value == "traditional") return tesmadil::Direction::JTF;
    if (value == "simplified") return tesmadil::Direction::FTJ;
    throw UsageError("--to takes 'traditional' or 'simplified', not '" + value + "'");
}

tesmadil::TextEncoding parseEncoding(const std::string& value) {
    if (value == "gbk") return tesmadil::TextEncoding::Gbk;
    if (value == "gb18030") return tesmadil::TextEncoding::Gb18030;
    if (value == "utf-8" || value == "utf8") return tesmadil::TextEncoding::Utf8;
    throw UsageError("--encoding takes 'gbk', 'gb18030' or 'utf-8', not '" + value + "'");
}

// The name of an option that lacks its value: the long name as written, or the letter.
std::string optionName(const std::string& written, int letter) {
    if (written.rfind("--", 0) == 0) return written.substr(0, written.find('='));
    return "-" + std::string(1, static_cast<char>(letter));
}

}  // namespace

ConvertOptions parseCommandLine(const std::vector<std::string>& arguments) {
    // The usual forms, as getopt_long reads them: "-tsimplified", "-ae", "--enc=utf-8",
    // options after the file, and "--" before a file whose name starts with "-".
    static const option longOptions[] = {
        {"to", required_argument, nullptr, 't'},     {"encoding", required_argument, nullptr, 'e'},
        {"annotate", no_argument, nullptr, 'a'},     {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.emplace_back("tesmadil-convert");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ConvertOptions options;
    opterr = 0;
    optind = 0;  // a fresh scan, also when called more than once
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv.data(), ":t:e:ao:hV", longOptions, &index);
        if (c == -1) break;
        // The option as the user wrote it, for the messages.
        const std::string written = argv[static_cast<std::size_t>(optind - 1)];
        switch (c) {
        case 't':
            options.direction = parseDirection(optarg);
            break;
        case 'e':
            options.encoding = parseEncoding(optarg);
            break;
        case 'a':
            options.annotate = true;
            break;
        case 'o':
            options.output = optarg;
            if (options.output->empty()) throw UsageError("the output file name is empty");
            // "-" is standard output, as it is standard input for the input file.
            if (*options.output == "-") options.output.reset();
            break;
        case 'h':
            options.help = true;
            break;
        case 'V':
            options.version = true;
            break;
        case ':':
            throw UsageError("option '" + optionName(written, optopt) + "' needs a value");
        default:
            if (optopt != 0 && written.rfind("--", 0) != 0)
                throw UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) +
                                 "'");
            throw UsageError("unknown option '" + written.substr(0, written.find('=')) + "'");
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (options.input) throw UsageError("only one input file may be given");
        options.input = argv[static_cast<std::size_t>(i)];
    }
    return options;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... [FILE]\n"
           "Convert a GBK (code page 936) Chinese text between simplified and traditional\n"
           "characters with Tesmadil's table of 2,553 character pairs.\n"
           "With no FILE, or when FILE is -, read standard input.\n"
           "\n"
           "  -t, --to=DIRECTION   traditional (the default) or simplified\n"
           "  -e, --encoding=NAME  the text's encoding: gbk (the default, as the window's\n"
           "                       files), gb18030 or utf-8; characters the table does not\n"
           "                       convert come out unchanged, also those outside GBK\n"
           "  -a, --annotate       write each converted character with its counterpart,\n"
           "                       as 国(國) followed by a space\n"
           "  -o, --output=FILE    write to FILE (replaced as a whole) instead of\n"
           "                       standard output\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be read or written or the\n"
           "text is not valid in its encoding, 2 when the command line is wrong.\n";
}

}  // namespace tesmadil::cli
