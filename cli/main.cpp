// tesmadil-convert: the window's conversion, from a file or standard input.
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/FileConversion.h"
#include "cli/StandardStreams.h"
#include "core/encoding/EncodingDetector.h"
#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "core/files/EscapedName.h"
#include "tesmadil/version.h"
#ifdef _WIN32
#include "core/encoding/WindowsText.h"
#endif

namespace {

constexpr int kFileFailure = 1;
constexpr int kUsageFailure = 2;

// What the terminal shows for a failure: a file is named as the user typed it, byte for byte
// but for its control characters (escapedName), and everything else comes from the core's
// GB18030 text. With many files, a failure that does
// not name its file (a text not valid in its encoding) is put after the file's name.
std::string failureText(const std::exception& error, const std::string& input = "") {
    if (const auto* file = dynamic_cast<const tesmadil::FileError*>(&error);
        file != nullptr && !file->operation().empty()) {
        std::string text = file->operation();
        if (!file->path().empty()) text += " \"" + tesmadil::escapedName(file->path()) + "\"";
        return text + ". " + file->reason();
    }
    std::string text = tesmadil::gbk::gb18030ToUtf8(error.what());
    // A text plainly not Chinese is named for what it is; naming an encoding would convert it.
    if (dynamic_cast<const tesmadil::UnclearEncodingError*>(&error) &&
        !dynamic_cast<const tesmadil::ForeignTextError*>(&error))
        text += ". Name it with -e.";
    return input.empty() ? text : tesmadil::escapedName(input) + ": " + text;
}

// The converter's whole run over the arguments after the program's name.
int run(const std::vector<std::string>& arguments) {
    tesmadil::cli::takeStandardStreams();
    tesmadil::cli::handleTerminationSignals();
    const std::string program = "tesmadil-convert";
    try {
        const auto options = tesmadil::cli::parseCommandLine(arguments);
        if (options.help) {
            tesmadil::cli::writeStandardOutput(tesmadil::cli::usageText(program));
            return 0;
        }
        if (options.version) {
            tesmadil::cli::writeStandardOutput(program + " " TESMADIL_VERSION_STRING "\n");
            return 0;
        }
        if (!options.inputs.empty()) {
            const int failed = tesmadil::cli::convertFiles(
                options, [&](const std::exception& error, const std::string& input) {
                    tesmadil::cli::writeStandardError(program + ": " + failureText(error, input) +
                                                      "\n");
                });
            return failed > 0 ? kFileFailure : 0;
        }
        tesmadil::cli::convertFile(options);
        return 0;
    } catch (const tesmadil::cli::UsageError& error) {
        tesmadil::cli::writeStandardError(program + ": " + error.what() + "\nTry '" + program +
                                          " --help' for more information.\n");
        return kUsageFailure;
    } catch (const std::exception& error) {
        tesmadil::cli::writeStandardError(program + ": " + failureText(error) + "\n");
        return kFileFailure;
    }
}

}  // namespace

#ifdef _WIN32
// Windows passes the arguments as UTF-16, so that any file name arrives whole; the program
// keeps them as UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(tesmadil::windows::utf8FromWide(argv[i]));
    return run(arguments);
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
