#include "cli/CommandLine.h"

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

}  // namespace

ConvertOptions parseCommandLine(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The value of an option given as "--name=value" or as the next argument.
        const auto valueOf = [&](const std::string& name) -> std::string {
            if (argument.size() > name.size() &&
                argument.compare(0, name.size() + 1, name + "=") == 0) {
                return argument.substr(name.size() + 1);
            }
            if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
            return arguments[++i];
        };
        const auto is = [&](const char* shortName, const std::string& longName) {
            return argument == shortName || argument == longName ||
                   argument.rfind(longName + "=", 0) == 0;
        };

        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            if (options.input) throw UsageError("only one input file may be given");
            options.input = argument;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (is("-t", "--to")) {
            options.direction =
                parseDirection(valueOf(argument.rfind("--", 0) == 0 ? "--to" : "-t"));
        } else if (is("-e", "--encoding")) {
            options.encoding =
                parseEncoding(valueOf(argument.rfind("--", 0) == 0 ? "--encoding" : "-e"));
        } else if (argument == "-a" || argument == "--annotate") {
            options.annotate = true;
        } else if (is("-o", "--output")) {
            options.output = valueOf(argument.rfind("--", 0) == 0 ? "--output" : "-o");
            if (options.output->empty()) throw UsageError("the output file name is empty");
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "-V" || argument == "--version") {
            options.version = true;
        } else {
            throw UsageError("unknown option '" + argument + "'");
        }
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
