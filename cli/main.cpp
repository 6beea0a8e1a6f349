// tesmadil-convert: the window's conversion, from a file or standard input.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/FileConversion.h"
#include "core/GbkCodec.h"

namespace {

constexpr int kFileFailure = 1;
constexpr int kUsageFailure = 2;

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
        tesmadil::cli::convertFile(options);
        return 0;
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
