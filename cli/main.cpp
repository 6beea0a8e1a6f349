// tesmadil-convert: the window's conversion, from a file or standard input.
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "core/CharDictionary.h"
#include "core/Errors.h"
#include "core/FileBytes.h"
#include "core/GbkCodec.h"
#include "core/TextConversion.h"
#include "data/EmbeddedResources.h"

namespace {

constexpr int kFileFailure = 1;
constexpr int kUsageFailure = 2;

std::string readStandardInput() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw tesmadil::FileError("Cannot read standard input. " +
                                      tesmadil::systemReasonText(errno));
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw tesmadil::FileError("Stream write error");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int run(const tesmadil::cli::ConvertOptions& options) {
    const auto& resources = tesmadil::embeddedResources();
    const auto dictionary = tesmadil::CharDictionary::fromListBytes(resources.load("Jdic", "txt"),
                                                                    resources.load("Fdic", "txt"));
    const bool fromStandardInput = !options.input || *options.input == "-";
    const std::string text =
        fromStandardInput ? readStandardInput() : tesmadil::readFileBytes(*options.input);
    const std::string converted =
        tesmadil::convertEntryByEntry(dictionary, text, options.direction, options.annotate);
    if (options.output) {
        tesmadil::replaceFileBytes(*options.output, converted);
    } else {
        writeStandardOutput(converted);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = "tesmadil-convert";
    try {
        const auto options =
            tesmadil::cli::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << tesmadil::cli::usageText(program);
            return 0;
        }
        if (options.version) {
            std::cout << program << " 1.03\n";
            return 0;
        }
        return run(options);
    } catch (const tesmadil::cli::UsageError& error) {
        std::cerr << program << ": " << error.what() << "\n"
                  << "Try '" << program << " --help' for more information.\n";
        return kUsageFailure;
    } catch (const std::exception& error) {
        // Core messages are GBK; the terminal is not.
        std::cerr << program << ": " << tesmadil::gbk::toUtf8(error.what()) << "\n";
        return kFileFailure;
    }
}
