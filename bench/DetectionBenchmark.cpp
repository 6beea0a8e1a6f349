// How often the encoding found from the text is right, against uchardet (the detector many
// editors use) on the same files: real Chinese text (Debian's manpages-zh and fortunes-zh) cut
// to 2-512 characters and written, with no byte-order mark, in every encoding that holds it.
// Right: the text read in the encoding given is the text written; refused: no answer (ours:
// "unclear"); wrong: an answer that reads as other characters.
//
// Then texts that are not Chinese (other languages' manual pages and program translations, in
// UTF-8 and in their 8-bit and East Asian encodings; Chinese in HZ and ISO-2022; binaries),
// each converted both ways with the encoding found from it: damaged (a byte changed), refused,
// or unchanged. None may be damaged.
// Usage: tesmadil_detection_benchmark [SAMPLES_PER_SOURCE] [SEED]
#include <iconv.h>
#include <uchardet/uchardet.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/encoding/EncodingDetector.h"
#include "support/OtherText.h"
#include "support/RealText.h"

namespace {

using namespace tesmadil;
using namespace tesmadil::test;

enum Verdict { kRight, kRefused, kWrong };

// uchardet names a charset; read the bytes in it with the system's converter.
std::optional<std::u32string> readAs(const std::string& charset, const std::string& bytes) {
    // The target encoding comes first in iconv_open. An unknown name gives nullopt, which the
    // caller counts as a wrong answer for uchardet.
    iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Each input byte yields at most one character of four bytes in UTF-32LE, so 4 × size is
    // enough. The extra 16 leave room past that.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    char* o = out.data();
    const std::size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A failed conversion or unread input (for example a cut multi-byte sequence at the end)
    // counts as unreadable. A partly decoded text is never compared.
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // Bytes written divided by four is the character count. For example, 12 bytes of output give 3
    // characters.
    std::u32string text((out.size() - outLeft) / 4, U'\0');
    std::memcpy(text.data(), out.data(), text.size() * 4);
    // Drops a byte-order mark the decoding may begin with, so that it alone does not make the text
    // differ from the sample.
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    return text;
}

// One counter per Verdict, indexed by its value: right at 0, refused at 1, wrong at 2.
struct Tally {
    int counts[3] = {};
    void add(Verdict v) { ++counts[v]; }
    int total() const { return counts[0] + counts[1] + counts[2]; }
};

// "man de, UTF-8" -> "man, UTF-8"; "mo ru, KOI8-R" -> "mo, 8-bit"; East Asian encodings by name.
std::string otherGroup(const std::string& kind) {
    // Trace for "man de, UTF-8": space is 3 and comma is 6, so the source is "man" and the
    // encoding is "UTF-8".
    const std::size_t space = kind.find(' '), comma = kind.find(", ");
    // A kind with no ", ", or whose first space lies after it, is its own group.
    if (comma == std::string::npos || space > comma) return kind;
    const std::string source = kind.substr(0, space), encoding = kind.substr(comma + 2);
    // Chinese texts (HZ, ISO-2022) and UTF-8 keep their encoding name.
    if (source == "zh" || encoding == "UTF-8") return source + ", " + encoding;
    if (encoding.find("JIS") != std::string::npos || encoding.find("EUC") != std::string::npos ||
        encoding.find("2022") != std::string::npos)
        return source + ", " + encoding;
    // Any other encoding is pooled. "mo ru, KOI8-R" becomes "mo, 8-bit".
    return source + ", 8-bit";
}

void printOtherTexts(std::size_t perSource, std::uint32_t seed) {
    // Half the per-source count plus one. The default of 40 gives 21.
    const auto texts = otherTexts(perSource / 2 + 1, seed);
    // The map's operator[] value-initialises a new group's three counters to zero. The columns
    // follow the order of the enum mapping below.
    std::map<std::string, int[3]> groups;  // damaged, refused, unchanged
    std::vector<std::string> damagedExamples;
    std::map<std::string, int> examplesOf;
    int all[3] = {};
    for (const OtherText& text : texts) {
        const OtherOutcome outcome = convertOtherText(text.bytes);
        // Maps the outcome to the column index used by the table: 0 damaged, 1 refused, 2
        // unchanged.
        const int v = outcome.verdict == OtherVerdict::Damaged   ? 0
                      : outcome.verdict == OtherVerdict::Refused ? 1
                                                                 : 2;
        ++groups[otherGroup(text.kind)][v];
        ++all[v];
        // The damaged texts themselves, to look at: TESMADIL_KEEP_DAMAGED=folder.
        if (const char* keep = std::getenv("TESMADIL_KEEP_DAMAGED"); keep && v == 0) {
            // Files are named by the running damaged count (1.txt, 2.txt, …), so each damaged text
            // gets its own file in the folder.
            std::ofstream(std::string(keep) + "/" + std::to_string(all[0]) + ".txt", std::ios::binary)
                << text.bytes;
        }
        // At most three examples per group are listed, so the list stays short.
        if (v == 0 && ++examplesOf[otherGroup(text.kind)] <= 3) {
            std::string start;
            for (const char c : text.bytes.substr(0, 60))
                start += c >= 0x20 && c < 0x7F ? c : '.';
            damagedExamples.push_back(text.kind + " (" + text.name + ") taken for " + outcome.detail +
                                      ": " + start);
        }
    }
    std::printf("\nTexts that are not Chinese: %zu files, converted both ways with the encoding found\n\n",
                texts.size());
    std::printf("| texts | damaged | refused | unchanged |\n|---|---:|---:|---:|\n");
    for (const auto& [group, counts] : groups)
        std::printf("| %s | %d | %d | %d |\n", group.c_str(), counts[0], counts[1], counts[2]);
    std::printf("| all | %d | %d | %d |\n", all[0], all[1], all[2]);
    if (!damagedExamples.empty()) {
        std::printf("\nDamaged:\n");
        for (const std::string& example : damagedExamples)
            std::printf("  %s\n", example.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults are 40 samples per source and length, and seed 2026.
    const std::size_t perSource = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 40;
    const std::uint32_t seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2026;
    // "other": only the texts that are not Chinese.
    if (argc > 3 && std::string_view(argv[3]) == "other") {
        printOtherTexts(perSource, seed);
        return 0;
    }
    const auto sources = realTextSources();
    if (sources.empty()) {
        std::fprintf(stderr, "No text: install manpages-zh and fortunes-zh\n");
        return 1;
    }
    const std::size_t lengths[] = {2, 4, 8, 16, 64, 512};
    std::map<std::pair<std::size_t, int>, Tally> ours, peer;  // (length, encoding) -> tally
    std::map<std::size_t, Tally> oursByLength, peerByLength;
    double oursSeconds = 0, peerSeconds = 0;
    std::size_t files = 0;
    std::vector<std::string> wrongExamples;
    std::map<std::string, int> refusals;  // the start of the message -> how often
    for (const std::size_t length : lengths) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            for (const std::u32string& sample : realTextSamples(sources[s], length, perSource,
                                                                seed + static_cast<std::uint32_t>(length * 7 + s))) {
                for (const TextEncoding encoding : kRealTextEncodings) {
                    const auto bytes = encodeText(sample, encoding);
                    // An encoding that cannot hold the sample is skipped and is not counted in
                    // files, for either detector.
                    if (!bytes) continue;
                    ++files;
                    Verdict mine;
                    const auto t0 = std::chrono::steady_clock::now();
                    std::optional<TextEncoding> found;
                    // A thrown Error and an empty result both count as refused.
                    try {
                        found = detectEncoding(*bytes);
                    } catch (const Error&) {
                    }
                    const auto t1 = std::chrono::steady_clock::now();
                    // Only the first detection is timed.
                    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
                    if (!found) {
                        mine = kRefused;
                        try {
                            // Detects again outside the timed span, only to read the message. An
                            // empty result that throws nothing adds no reason.
                            detectEncoding(*bytes);
                        } catch (const Error& error) {
                            const std::string m = error.what();
                            // The reason is the encoding name plus the message up to its first '('
                            // or 48 characters, whichever comes first. With no '(', find gives
                            // npos and the cut is at 48.
                            ++refusals[std::string(encodingName(encoding)) + ": " + m.substr(0, std::min<std::size_t>(m.find('('), 48))];
                        }
                    } else {
                        const auto read = decodeText(*bytes, *found);
                        // Right only when decoding in the encoding found gives exactly the sample.
                        // A failed decoding is wrong, not refused.
                        mine = read && *read == sample ? kRight : kWrong;
                        // Up to 12 wrong answers are kept, each shown with the sample in UTF-8.
                        if (mine == kWrong && wrongExamples.size() < 12) {
                            wrongExamples.push_back(std::to_string(length) + " chars, " +
                                                    std::string(encodingName(encoding)) + " read as " +
                                                    std::string(encodingName(*found)) + ": " +
                                                    *encodeText(sample, TextEncoding::Utf8));
                        }
                    }
                    const auto t2 = std::chrono::steady_clock::now();
                    // Each file gets a fresh detector, so no state carries over between files. Its
                    // creation and deletion are inside the timed span.
                    uchardet_t detector = uchardet_new();
                    uchardet_handle_data(detector, bytes->data(), bytes->size());
                    uchardet_data_end(detector);
                    // The name is copied before the detector is deleted, because the returned
                    // pointer belongs to it.
                    const std::string charset = uchardet_get_charset(detector);
                    uchardet_delete(detector);
                    const auto t3 = std::chrono::steady_clock::now();
                    peerSeconds += std::chrono::duration<double>(t3 - t2).count();
                    Verdict theirs = kRefused;
                    // An empty charset name is uchardet's refusal.
                    if (!charset.empty()) {
                        // An "ASCII" answer is read as UTF-8, which reads ASCII bytes the same
                        // way.
                        const auto read = readAs(charset == "ASCII" ? "UTF-8" : charset, *bytes);
                        theirs = read && *read == sample ? kRight : kWrong;
                    }
                    const int e = static_cast<int>(encoding);
                    // With DUMP set, one line per file goes to stderr: length, encoding, file
                    // number, our verdict and the sample.
                    if (std::getenv("DUMP")) std::fprintf(stderr, "%zu %d %zu %d %s\n", length, e, files, mine, encodeText(sample, TextEncoding::Utf8)->c_str());
                    ours[{length, e}].add(mine);
                    peer[{length, e}].add(theirs);
                    oursByLength[length].add(mine);
                    peerByLength[length].add(theirs);
                }
            }
        }
    }

    std::printf("Encoding found from the text: %zu files (%zu samples per source and length, "
                "seed %u), no byte-order mark\n\n",
                files, perSource, seed);
    std::printf("right / refused / wrong, tesmadil | uchardet\n\n");
    std::printf("| characters |");
    for (const TextEncoding encoding : kRealTextEncodings)
        std::printf(" %s |", std::string(encodingName(encoding)).c_str());
    std::printf(" all, tesmadil | all, uchardet |\n|---:|");
    // One separator per encoding column plus the two "all" columns. The characters column got its
    // own "---:" above.
    for (std::size_t i = 0; i < std::size(kRealTextEncodings) + 2; ++i)
        std::printf("---|");
    std::printf("\n");
    const auto cell = [](const Tally& t) {
        char text[64];
        std::snprintf(text, sizeof text, "%d/%d/%d", t.counts[kRight], t.counts[kRefused],
                      t.counts[kWrong]);
        return std::string(text);
    };
    for (const std::size_t length : lengths) {
        std::printf("| %zu |", length);
        for (const TextEncoding encoding : kRealTextEncodings) {
            const int e = static_cast<int>(encoding);
            // The escaped pipe keeps both tallies in one Markdown cell.
            std::printf(" %s \\| %s |", cell(ours[{length, e}]).c_str(), cell(peer[{length, e}]).c_str());
        }
        const Tally& o = oursByLength[length];
        const Tally& p = peerByLength[length];
        std::printf(" %s (%.1f%% right) | %s (%.1f%% right) |\n", cell(o).c_str(),
                    100.0 * o.counts[kRight] / o.total(), cell(p).c_str(),
                    100.0 * p.counts[kRight] / p.total());
    }
    // Average microseconds per file over every file tested, for each detector.
    std::printf("\nTime per file: tesmadil %.1f us, uchardet %.1f us\n", 1e6 * oursSeconds / files,
                1e6 * peerSeconds / files);
    std::printf("\nRefused (tesmadil), by reason:\n");
    // Reasons print in the map's alphabetical order, not by count.
    for (const auto& [reason, count] : refusals)
        std::printf("  %5d  %s\n", count, reason.c_str());
    if (!wrongExamples.empty()) {
        std::printf("\nWrong (tesmadil):\n");
        for (const std::string& example : wrongExamples)
            std::printf("  %s\n", example.c_str());
    }
    // The full run ends with the texts that are not Chinese, using the same sample count and seed.
    printOtherTexts(perSource, seed);
    return 0;
}
