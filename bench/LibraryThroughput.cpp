// The native library's speed on one large text, for the web benchmark (web/bench/bench.mjs)
// to set beside the WebAssembly build's on the same bytes. Prints one line per direction:
//     native ENCODING DIRECTION MEGABYTES_PER_SECOND
// Usage: tesmadil_library_throughput FILE ENCODING [--no-avx512]
//        (utf-8, gbk, gb18030, utf-16le, big5..., or auto: found from the text). With
//        --no-avx512 the UTF-8 walk takes no 512-bit blocks, as on processors without AVX-512 and as WebAssembly's 128-bit vectors
//        must walk it: the like-for-like baseline for the web build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/engine/SameLengthUtf8.h"
#include "tesmadil/tesmadil.h"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "--no-avx512")) {
        std::fprintf(stderr, "usage: %s FILE ENCODING [--no-avx512]\n", argv[0]);
        return 2;
    }
    if (argc == 4) tesmadil::allowSameLengthUtf8Blocks(false);
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string name = argv[2];
    const tesmadil::Encoding encoding = name == "gbk"        ? tesmadil::Encoding::Gbk
                                        : name == "gb18030"  ? tesmadil::Encoding::Gb18030
                                        : name == "utf-16le" ? tesmadil::Encoding::Utf16Le
                                        : name == "utf-16be" ? tesmadil::Encoding::Utf16Be
                                        : name == "big5"     ? tesmadil::Encoding::Big5
                                        : name == "auto"     ? tesmadil::Encoding::Auto
                                                             : tesmadil::Encoding::Utf8;
    for (const auto& [target, label] : {std::pair{tesmadil::Target::Traditional, "traditional"},
                                        std::pair{tesmadil::Target::Simplified, "simplified"}}) {
        const tesmadil::Converter converter(target, tesmadil::Options().encoding(encoding));
        // A short text is converted many times a round, for a time the clock can tell.
        const std::size_t repeat = std::max<std::size_t>(1, (8u << 20) / std::max<std::size_t>(1, text.size()));
        double best = 1e300;
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < repeat; ++i) {
                const std::string converted = converter.convert(text);
                if (converted.empty() != text.empty()) return 1;
            }
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                      static_cast<double>(repeat));
        }
        std::printf("native %s %s %.1f\n", name.c_str(), label, text.size() / best / 1e6);
    }
    return 0;
}
