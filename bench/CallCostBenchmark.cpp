// The cost of one call on a short text, as programs that convert many titles, rows or chat
// lines pay it: the library's functions and a Converter made once (by the table's rule and
// by words), beside the phrase
// converter's library where it is installed. Prints one line per case:
//     cpp NAME CHARACTERS NANOSECONDS
// (bench/call_cost.py puts them beside Python's rows in one table).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SampleText.h"
#include "core/encoding/GbkCodec.h"
#include "core/encoding/GbkWalk.h"
#include "data/BuiltInTable.h"
#include "tesmadil/tesmadil.h"

#if defined(TESMADIL_HAVE_OPENCC)
#include <opencc/opencc.h>
#endif

namespace {

// The first `characters` characters of the sample text, in UTF-8 and GBK.
struct Text {
    std::string utf8, gbk;
};
Text sample(std::size_t characters) {
    static const std::string gbk = tesmadil::bench::sampleText(tesmadil::builtInTable(), 200000);
    std::size_t end = 0;
    for (std::size_t n = 0; n < characters; ++n) end += tesmadil::gbk::charLength(gbk, end);
    const std::string cut = gbk.substr(0, end);
    return {tesmadil::gbk::toUtf8(cut), cut};
}

// Nanoseconds per call: the median of rounds of about 40 ms each.
double nanosecondsPerCall(const std::function<void()>& call) {
    using Clock = std::chrono::steady_clock;
    call();  // tables made, caches warm
    std::size_t calls = 1;
    for (;;) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < calls; ++i) call();
        if (Clock::now() - start > std::chrono::milliseconds(40)) break;
        calls *= 2;
    }
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < calls; ++i) call();
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                         static_cast<double>(calls));
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--text") {
        std::fwrite(sample(30000).utf8.data(), 1, sample(30000).utf8.size(), stdout);
        return 0;
    }
    std::size_t sink = 0;
    const tesmadil::Converter converter(tesmadil::Target::Traditional);
    const tesmadil::Converter byWords(tesmadil::Target::Traditional, tesmadil::Options().phrases(true));
    std::vector<tesmadil::Uncertain> uncertain;
    std::string reused;
#if defined(TESMADIL_HAVE_OPENCC)
    opencc_t opencc = opencc_open("s2t.json");
    if (opencc == reinterpret_cast<opencc_t>(-1)) opencc = nullptr;
#endif
    for (std::size_t characters : {1, 10, 100, 10000}) {
        const Text text = sample(characters);
        const auto row = [&](const char* name, const std::function<void()>& call) {
            std::printf("cpp %s %zu %.1f\n", name, characters, nanosecondsPerCall(call));
            std::fflush(stdout);
        };
        row("toTraditional", [&] { sink += tesmadil::toTraditional(text.utf8).size(); });
        row("Converter.convert", [&] { sink += converter.convert(text.utf8).size(); });
        row("Converter.convert-into-buffer", [&] {
            reused.clear();
            converter.convert(text.utf8, reused);
            sink += reused.size();
        });
        row("gbkToTraditional", [&] { sink += tesmadil::gbkToTraditional(text.gbk).size(); });
        // By words: a Converter made once, as such programs keep one.
        row("Converter.convert-by-words", [&] { sink += byWords.convert(text.utf8).size(); });
        row("Converter.convert-by-words-into-buffer", [&] {
            reused.clear();
            byWords.convert(text.utf8, reused);
            sink += reused.size();
        });
        row("Converter.convert-by-words-with-uncertain", [&] {
            reused.clear();
            uncertain.clear();
            byWords.convert(text.utf8, reused, uncertain);
            sink += reused.size() + uncertain.size();
        });
#if defined(TESMADIL_HAVE_OPENCC)
        if (opencc) {
            row("opencc_convert_utf8", [&] {
                char* out = opencc_convert_utf8(opencc, text.utf8.data(), text.utf8.size());
                sink += std::char_traits<char>::length(out);
                opencc_convert_utf8_free(out);
            });
        }
#endif
    }
    std::fprintf(stderr, "(%zu)\n", sink);
    return 0;
}
