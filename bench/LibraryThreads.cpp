// Many short texts through the library on one thread and on several, the threads sharing one
// Converter (as the library's documentation allows), in rounds taken in turn. Prints, per
// thread count: nanoseconds of wall time per text, processor time per text (which rises with
// the threads where they wait on one another: shared counters, the allocator, locks), and the
// speed against one thread. Usage: tesmadil_library_threads [TEXTS] [THREADS] [ENCODING]
// (1,000,000, 8, gbk or auto).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tesmadil/tesmadil.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Short GBK texts of 10 to 110 bytes: Chinese with some ASCII, as titles and lines are.
std::vector<std::string> shortTexts(std::size_t count) {
    static const char* const kPieces[] = {"\xB9\xFA\xBC\xD2", "\xCE\xC4\xBC\xFE", " file ", "\xCA\xB1\xBC\xE4",
                                          "\xB5\xC4", "\xD7\xAA\xBB\xBB", "123", "\xB2\xE2\xCA\xD4\xA1\xA3"};
    std::vector<std::string> texts(count);
    unsigned seed = 7;
    for (std::string& text : texts) {
        seed = seed * 1103515245 + 12345;
        const std::size_t length = 10 + (seed >> 16) % 100;
        while (text.size() < length) {
            seed = seed * 1103515245 + 12345;
            text += kPieces[(seed >> 16) % 8];
        }
    }
    return texts;
}

struct Figures {
    double wall, cpu;  // seconds
};

Figures run(const tesmadil::Converter& converter, const std::vector<std::string>& texts, unsigned threads) {
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    std::vector<std::size_t> bytes(threads);
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::string out;
            std::size_t made = 0;  // summed here, not in a line the threads share
            for (std::size_t i = t; i < texts.size(); i += threads) {
                out.clear();
                try {
                    converter.convert(texts[i], out);
                } catch (const tesmadil::ConversionError&) {
                    // A text too short to tell its encoding from: refused, as the library does.
                }
                made += out.size();
            }
            bytes[t] = made;
        });
    }
    for (std::thread& worker : workers) worker.join();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processSeconds() - cpuStart};
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 8;
    const std::string name = argc > 3 ? argv[3] : "gbk";
    const tesmadil::Converter converter(
        tesmadil::Target::Traditional,
        tesmadil::Options().encoding(name == "auto" ? tesmadil::Encoding::Auto : tesmadil::Encoding::Gbk));
    const std::vector<std::string> texts = shortTexts(count);
    Figures one{1e300, 1e300}, many{1e300, 1e300};
    for (int round = 0; round < 5; ++round) {
        const Figures a = run(converter, texts, 1), b = run(converter, texts, threads);
        one = {std::min(one.wall, a.wall), std::min(one.cpu, a.cpu)};
        many = {std::min(many.wall, b.wall), std::min(many.cpu, b.cpu)};
    }
    const double n = static_cast<double>(count);
    std::printf("%zu texts, %s: 1 thread %.0f ns a text (processor %.0f ns); %u threads %.0f ns a text "
                "(processor %.0f ns): %.2fx one thread\n",
                count, name.c_str(), one.wall / n * 1e9, one.cpu / n * 1e9, threads, many.wall / n * 1e9,
                many.cpu / n * 1e9, one.wall / many.wall);
    return 0;
}
