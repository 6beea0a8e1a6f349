// Conversion by words against OpenCC on the same 30 MB of real UTF-8 text (Debian's zh_CN
// manual pages, repeated) in the same run, beside the table's rule; and the cost of one call on
// a 10-character text. Prints figures; nothing is asserted. The machine may be shared: beside
// the time that passed, each figure has the processor time the work took (ours: this thread's;
// OpenCC's: its process's), which other work on the machine changes less, and the load average;
// OpenCC and ours run in turn, TESMADIL_OPENCC_ROUNDS rounds (3).
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/words/UncertainText.h"
#include "core/words/WordStream.h"
#include "lib/include/tesmadil/tesmadil.h"
#include "support/VariantErrors.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double threadProcessorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childrenProcessorSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    const auto of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return of(u.ru_utime) + of(u.ru_stime);
}

// The least time that passed and the least processor time of `times` rounds.
struct Timing {
    double wall = 1e9, processor = 1e9;
};

template <class F>
Timing best(int times, F&& f) {
    Timing least;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        const double cpu = threadProcessorSeconds();
        f();
        least.processor = std::min(least.processor, threadProcessorSeconds() - cpu);
        least.wall = std::min(least.wall, seconds(start));
    }
    return least;
}

void printLoad() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) == 3) std::printf("  load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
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
    printLoad();
    const auto byWords = [&] {
        out.clear();
        words::WordStream stream(converter, TextEncoding::Utf8, TextEncoding::Utf8);
        constexpr std::size_t kPiece = 1 << 17;
        for (std::size_t at = 0; at < text.size(); at += kPiece)
            stream.convert(std::string_view(text).substr(at, kPiece), at + kPiece >= text.size(), out);
    };
    const Timing wordsTime = best(5, byWords);
    const Timing tableTime = best(3, [&] { out = toTraditional(text); });
    const auto line = [&](const char* name, const Timing& t) {
        std::printf("  %-20s %7.3f s, %7.1f MB/s; processor %7.3f s, %7.1f MB/s\n", name, t.wall, mb / t.wall,
                    t.processor, mb / t.processor);
    };
    line("words (--phrases):", wordsTime);
    line("table:", tableTime);

    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tesmadil-speed-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    { std::ofstream(folder / "in.txt", std::ios::binary) << text; }
    const std::string command = "opencc -c s2t.json -i '" + (folder / "in.txt").string() + "' -o '" +
                                (folder / "out.txt").string() + "' 2>/dev/null";
    // OpenCC and ours in turn, several rounds, so that a change of load during the run shows
    // in both: each round's ratio is OpenCC's processor time against the slower of our bests
    // just before and just after it.
    const char* roundsText = std::getenv("TESMADIL_OPENCC_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 3;
    std::vector<double> ratios;
    Timing before = wordsTime;
    for (int round = 1; round <= rounds; ++round) {
        Timing opencc;
        const auto start = Clock::now();
        const double cpu = childrenProcessorSeconds();
        const int status = std::system(command.c_str());
        opencc.processor = childrenProcessorSeconds() - cpu;
        opencc.wall = seconds(start);
        if (status != 0) {
            std::printf("  OpenCC: not available (install opencc)\n");
            break;
        }
        const Timing after = best(3, byWords);
        const double ours = std::max(before.processor, after.processor);
        ratios.push_back(opencc.processor / ours);
        std::printf("  round %d: OpenCC s2t.json %6.3f s, %4.2f MB/s; words before %5.3f s, after %5.3f s, "
                    "%6.1f MB/s -> %4.1f times\n",
                    round, opencc.processor, mb / opencc.processor, before.processor, after.processor, mb / ours,
                    ratios.back());
        before = after;
    }
    fs::remove_all(folder);
    if (!ratios.empty()) {
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  words are %.0f times OpenCC's speed by processor time (median of %zu rounds; least %.0f, "
                    "most %.0f) (goal: 50)\n",
                    sorted[sorted.size() / 2], sorted.size(), sorted.front(), sorted.back());
    }
    printLoad();

    // One call on a short text, UTF-8 in and out, as a library call would be.
    const std::string tenChars = "因此系统需要重新制作";    // 10
    std::u32string in, converted;
    std::string result;
    constexpr int kCalls = 1000000;
    const Timing callTime = best(3, [&] {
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
    std::printf("  a 10-character call: %.0f ns, processor %.0f ns (goal: under 1,000) -> %s\n",
                callTime.wall / kCalls * 1e9, callTime.processor / kCalls * 1e9, result.c_str());

    // The same through the library, a Converter made once, as its users keep one.
    const tesmadil::Converter library(tesmadil::Target::Traditional, tesmadil::Options().phrases(true));
    const Timing libraryTime = best(3, [&] {
        for (int i = 0; i < kCalls; ++i) {
            result.clear();
            library.convert(tenChars, result);
        }
    });
    std::printf("  a 10-character library call (Converter, by words): %.0f ns, processor %.0f ns (goal: under 1,000) -> %s\n",
                libraryTime.wall / kCalls * 1e9, libraryTime.processor / kCalls * 1e9, result.c_str());
    const tesmadil::Converter byTable(tesmadil::Target::Traditional);
    const Timing byTableTime = best(3, [&] {
        for (int i = 0; i < kCalls; ++i) {
            result.clear();
            byTable.convert(tenChars, result);
        }
    });
    std::printf("  the same by the table's rule: %.0f ns, processor %.0f ns -> %s\n", byTableTime.wall / kCalls * 1e9,
                byTableTime.processor / kCalls * 1e9, result.c_str());
}
