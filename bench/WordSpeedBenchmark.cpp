// Conversion by words against OpenCC on the same 30 MB of real UTF-8 text (Debian's zh_CN
// manual pages, repeated) in the same run, beside the table's rule; and the cost of one call on
// a 10-character text. Prints figures; nothing is asserted.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/words/UncertainText.h"
#include "core/words/WordStream.h"
#include "lib/include/tesmadil/tesmadil.h"
#include "support/VariantErrors.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

template <class F>
double best(int times, F&& f) {
    double least = 1e9;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        f();
        least = std::min(least, seconds(start));
    }
    return least;
}

}  // namespace

int main() {
    using namespace tesmadil;
    std::string page;
    for (const auto& p : test::manualPairs()) page += words::utf8Of(p.simplified);
    if (page.empty()) {
        std::fprintf(stderr, "No zh_CN manual pages: install manpages-zh\n");
        return 1;
    }
    std::string text;
    while (text.size() < (30u << 20)) text += page;
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("Text: %.1f MB of UTF-8 (zh_CN manual pages, repeated)\n", mb);

    const auto made = Clock::now();
    const words::WordConverter& converter = words::WordConverter::shared(Direction::JTF, false);
    std::printf("  words: dictionary ready in %.1f ms (%zu words)\n", seconds(made) * 1000,
                converter.dictionary().wordCount());

    std::string out;
    out.reserve(text.size() + 1024);
    const double wordsTime = best(3, [&] {
        out.clear();
        words::WordStream stream(converter, TextEncoding::Utf8, TextEncoding::Utf8);
        constexpr std::size_t kPiece = 1 << 17;
        for (std::size_t at = 0; at < text.size(); at += kPiece)
            stream.convert(std::string_view(text).substr(at, kPiece), at + kPiece >= text.size(), out);
    });
    const double tableTime = best(3, [&] { out = toTraditional(text); });
    std::printf("  words (--phrases):   %7.3f s, %7.1f MB/s\n", wordsTime, mb / wordsTime);
    std::printf("  table:               %7.3f s, %7.1f MB/s\n", tableTime, mb / tableTime);

    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tesmadil-speed-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    { std::ofstream(folder / "in.txt", std::ios::binary) << text; }
    const std::string command = "opencc -c s2t.json -i '" + (folder / "in.txt").string() + "' -o '" +
                                (folder / "out.txt").string() + "' 2>/dev/null";
    int status = 0;
    const double openccTime = best(1, [&] { status = std::system(command.c_str()); });
    fs::remove_all(folder);
    if (status == 0) {
        std::printf("  OpenCC s2t.json:     %7.3f s, %7.1f MB/s (its program, on a file)\n", openccTime,
                    mb / openccTime);
        std::printf("  words are %.0f times OpenCC's speed (goal: 50)\n", openccTime / wordsTime);
    } else {
        std::printf("  OpenCC: not available (install opencc)\n");
    }

    // One call on a short text, UTF-8 in and out, as a library call would be.
    const std::string tenChars = "因此系统需要重新制作";    // 10
    std::u32string in, converted;
    std::string result;
    constexpr int kCalls = 1000000;
    const double callTime = best(3, [&] {
        for (int i = 0; i < kCalls; ++i) {
            in.clear();
            converted.clear();
            result.clear();
            for (std::size_t at = 0; at < tenChars.size();) {
                const DecodedChar c = decodeChar(TextEncoding::Utf8, std::string_view(tenChars).substr(at));
                in += static_cast<char32_t>(c.codePoint);
                at += c.length;
            }
            converter.convert(in, converted);
            for (char32_t c : converted) encodeChar(TextEncoding::Utf8, c, result);
        }
    });
    std::printf("  a 10-character call: %.0f ns (goal: under 1,000) -> %s\n", callTime / kCalls * 1e9,
                result.c_str());

    // The same through the library, a Converter made once, as its users keep one.
    const tesmadil::Converter library(tesmadil::Target::Traditional, tesmadil::Options().phrases(true));
    const double libraryTime = best(3, [&] {
        for (int i = 0; i < kCalls; ++i) {
            result.clear();
            library.convert(tenChars, result);
        }
    });
    std::printf("  a 10-character library call (Converter, by words): %.0f ns (goal: under 1,000) -> %s\n",
                libraryTime / kCalls * 1e9, result.c_str());
    const tesmadil::Converter byTable(tesmadil::Target::Traditional);
    const double byTableTime = best(3, [&] {
        for (int i = 0; i < kCalls; ++i) {
            result.clear();
            byTable.convert(tenChars, result);
        }
    });
    std::printf("  the same by the table's rule: %.0f ns -> %s\n", byTableTime / kCalls * 1e9, result.c_str());
}
