// What finding the encoding costs the library: each file converted with its encoding named and
// with Encoding::Auto, in rounds taken in turn (so that a machine's load falls on both alike),
// timed by the thread's processor time. Prints per file:
//     FILE BYTES named MB/s auto MB/s auto/named
// Usage: tesmadil_auto_encoding_cost ENCODING FILE... (ENCODING: gbk, gb18030, big5, utf-8)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tesmadil/tesmadil.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds per conversion of `text`, over about 4 MB of it.
double secondsPerCall(const tesmadil::Converter& converter, const std::string& text) {
    const std::size_t repeat = std::max<std::size_t>(1, (4u << 20) / std::max<std::size_t>(1, text.size()));
    std::string out;
    const double start = threadSeconds();
    for (std::size_t i = 0; i < repeat; ++i) {
        out.clear();
        converter.convert(text, out);
    }
    return (threadSeconds() - start) / static_cast<double>(repeat);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ENCODING FILE...\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const tesmadil::Encoding named = name == "gbk"       ? tesmadil::Encoding::Gbk
                                     : name == "gb18030" ? tesmadil::Encoding::Gb18030
                                     : name == "big5"    ? tesmadil::Encoding::Big5
                                                         : tesmadil::Encoding::Utf8;
    const tesmadil::Converter byName(tesmadil::Target::Traditional, tesmadil::Options().encoding(named));
    const tesmadil::Converter byText(tesmadil::Target::Traditional,
                                     tesmadil::Options().encoding(tesmadil::Encoding::Auto));
    for (int f = 2; f < argc; ++f) {
        std::ifstream file(argv[f], std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (byName.convert(text) != byText.convert(text)) {
            std::fprintf(stderr, "%s: auto converts it otherwise than %s\n", argv[f], name.c_str());
            return 1;
        }
        double bestNamed = 1e300, bestAuto = 1e300;
        for (int round = 0; round < 7; ++round) {
            bestNamed = std::min(bestNamed, secondsPerCall(byName, text));
            bestAuto = std::min(bestAuto, secondsPerCall(byText, text));
        }
        std::printf("%s %zu named %.1f auto %.1f auto/named %.2f\n", argv[f], text.size(),
                    text.size() / bestNamed / 1e6, text.size() / bestAuto / 1e6, bestAuto / bestNamed);
    }
    return 0;
}
