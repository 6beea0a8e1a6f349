// Figures for the whole-text converter, printed side by side in one run:
//   the one-pass engine on a generated GBK text (>= 10 MB), both directions and annotated;
//   the entry-by-entry rule on a smaller sample of the same text, scaled to MB/s;
//   beside each, the minimal loop doing the same job in memory (MinimalLoop.h): plain,
//   annotated, UTF-8, and the engine on a text without a single ASCII byte;
//   opencc (s2t.json) on the same text in UTF-8, when opencc is installed;
//   the converter's peak memory on a 1 GB file.
// Run by hand: build/bench/tesmadil_converter_benchmark [--megabytes N] [--huge-megabytes N]
// With TESMADIL_BENCHMARK_KEEP set, the texts and the minimal converter's tables stay in the
// temporary folder's tesmadil-benchmark/, for timing commands by hand.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MinimalLoop.h"
#include "SampleText.h"
#include "core/engine/CharExpansion.h"
#include "core/encoding/GbkCodec.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/TextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "data/EmbeddedResources.h"

namespace fs = std::filesystem;
using tesmadil::CharDictionary;
using tesmadil::Direction;

namespace {

double seconds(const std::function<void()>& work, int repeats) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double megabytesPerSecond(std::size_t bytes, double time) {
    return bytes / 1e6 / time;
}

// Every key's final form for the minimal loop, keyed by GBK code or by BMP code point, in GBK
// or in UTF-8.
std::vector<std::string> minimalForms(const CharDictionary& dictionary, bool annotate,
                                      bool byCodePoint, bool utf8Out) {
    const auto all = [](std::string_view) { return std::optional<bool>(true); };
    const auto expansion = tesmadil::CharExpansion::build(dictionary, Direction::JTF, annotate, all);
    std::vector<std::string> forms(65536);
    for (unsigned key = 0; key < 65536; ++key) {
        std::string code, form;
        if (!byCodePoint) {
            code = key < 256 ? std::string(1, static_cast<char>(key))
                             : std::string{static_cast<char>(key >> 8), static_cast<char>(key)};
        } else if (key < 0x80 || !tesmadil::encodeChar(tesmadil::TextEncoding::Gbk, key, code) ||
                   code.size() != 2) {
            code.clear();
            tesmadil::encodeChar(tesmadil::TextEncoding::Utf8, key, form);
        }
        if (!code.empty()) {
            const unsigned c = code.size() == 1 ? static_cast<unsigned char>(code[0])
                                                : static_cast<unsigned char>(code[0]) << 8 |
                                                      static_cast<unsigned char>(code[1]);
            form = std::string(expansion->formOf(c));
            if (utf8Out) form = tesmadil::gbk::toUtf8(form);
        }
        forms[key] = form;
    }
    return forms;
}

tesmadil::bench::MinimalTable minimalTable(const CharDictionary& dictionary, bool annotate,
                                           bool byCodePoint, bool utf8Out) {
    return tesmadil::bench::MinimalTable::make(
        minimalForms(dictionary, annotate, byCodePoint, utf8Out), byCodePoint);
}

// The minimal loop over a whole text in memory; returns the bytes written.
std::size_t minimalRun(const tesmadil::bench::MinimalTable& table, const std::string& text,
                       std::string& out) {
    out.resize(text.size() * table.growth() + table.kSlack);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    char* const o = out.data();
    return static_cast<std::size_t>(table.walk(p, p + text.size(), o, true) - o);
}

// The same text with no ASCII byte at all: each one-byte character becomes 。.
std::string withoutAscii(const std::string& text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
            result.append(text, i, 2);
            ++i;
        } else {
            result += "\xA1\xA3";
        }
    }
    return result;
}

// Runs a command and returns its wall time in seconds and its peak resident memory in KiB,
// or a negative time when it could not run or failed.
std::pair<double, long> runCommand(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {-1, 0};
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            usage.ru_maxrss};
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string entries = path;
    for (std::size_t start = 0; start <= entries.size();) {
        const std::size_t end = std::min(entries.find(':', start), entries.size());
        if (fs::exists(fs::path(entries.substr(start, end - start)) / program)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 16, hugeMegabytes = 1024;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--huge-megabytes") == 0)
            hugeMegabytes = std::strtoul(argv[i + 1], nullptr, 10);
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path converter = self.parent_path().parent_path() / "cli" / "tesmadil-convert";

    const auto& resources = tesmadil::embeddedResources();
    const auto dictionary =
        CharDictionary::fromListBytes(resources.load("Jdic", "txt"), resources.load("Fdic", "txt"));
    const std::string text = tesmadil::bench::sampleText(dictionary, megabytes << 20);
    const std::string sample = text.substr(0, 256 << 10);
    std::printf("Text: %.1f MB of generated GBK prose; entry-by-entry sample: %.0f KB\n\n",
                text.size() / 1e6, sample.size() / 1e3);

    // Each engine row beside the minimal loop doing the same job on the same text.
    struct Row {
        std::string name;
        double rate;
        double minimal;  // the minimal loop's rate, or 0
    };
    const auto plainTable = minimalTable(dictionary, false, false, false);
    const auto annotatedTable = minimalTable(dictionary, true, false, false);
    const auto utf8Table = minimalTable(dictionary, false, true, true);
    const std::string noAscii = withoutAscii(text);
    const std::string utf8Text = tesmadil::gbk::toUtf8(text);
    std::string out;
    std::size_t sink = 0;
    const auto minimalRate = [&](const tesmadil::bench::MinimalTable& table,
                                 const std::string& input, std::size_t gbkBytes) {
        return megabytesPerSecond(gbkBytes,
                                  seconds([&] { sink += minimalRun(table, input, out); }, 5));
    };
    std::vector<Row> rows;
    for (auto [name, direction, annotate, input] :
         {std::tuple{"one pass, JTF", Direction::JTF, false, &text},
          std::tuple{"one pass, FTJ", Direction::FTJ, false, &text},
          std::tuple{"one pass, JTF annotated", Direction::JTF, true, &text},
          std::tuple{"one pass, JTF, no ASCII byte", Direction::JTF, false, &noAscii}}) {
        // The whole-text conversion (the table built for this text, then its one pass), into
        // the buffer of the round before, as the converter and the minimal loop reuse theirs.
        const double t = seconds(
            [&] {
                const auto occurs = [&](std::string_view x) -> std::optional<bool> {
                    return input->find(x) != std::string::npos;
                };
                const auto expansion =
                    tesmadil::CharExpansion::build(dictionary, direction, annotate, occurs);
                out.clear();
                expansion->convert(*input, true, out);
            },
            5);
        rows.push_back({name, megabytesPerSecond(input->size(), t),
                        direction == Direction::FTJ ? 0
                        : annotate ? minimalRate(annotatedTable, *input, input->size())
                                   : minimalRate(plainTable, *input, input->size())});
    }
    {
        // UTF-8 in memory as the converter reads it to standard output: checked, then
        // converted in one reading, in its pieces.
        constexpr std::size_t kPiece = 1 << 17;
        const double t = seconds(
            [&] {
                const std::string_view all(utf8Text);
                tesmadil::TwoPassConversion checker(dictionary, Direction::JTF, false,
                                                    tesmadil::TextEncoding::Utf8);
                for (std::size_t at = 0; at < all.size(); at += kPiece)
                    checker.check(all.substr(at, kPiece), at + kPiece >= all.size());
                tesmadil::TwoPassConversion conversion(dictionary, Direction::JTF, false,
                                                       tesmadil::TextEncoding::Utf8);
                for (std::size_t at = 0; at < all.size(); at += kPiece) {
                    out.clear();
                    // The generated text holds no character that would end the one reading.
                    if (!conversion.convertOnce(all.substr(at, kPiece), at + kPiece >= all.size(),
                                                out)) {
                        std::fprintf(stderr, "the one reading ended early: the row is wrong\n");
                        break;
                    }
                    sink += out.size();
                }
            },
            5);
        rows.push_back({"checked, one reading, JTF, UTF-8", megabytesPerSecond(text.size(), t),
                        minimalRate(utf8Table, utf8Text, text.size())});
    }
    const double engine = rows.front().rate;
    const double entryByEntry = megabytesPerSecond(
        sample.size(),
        seconds(
            [&] { out = tesmadil::convertEntryByEntry(dictionary, sample, Direction::JTF, false); },
            2));
    rows.push_back({"entry by entry, JTF", entryByEntry, 0});

    double opencc = -1;
    const fs::path folder = fs::temp_directory_path() / "tesmadil-benchmark";
    fs::create_directories(folder);
    if (onPath("opencc")) {
        std::ofstream(folder / "text-utf8.txt", std::ios::binary)
            .write(utf8Text.data(), static_cast<std::streamsize>(utf8Text.size()));
        const auto [time, memory] =
            runCommand({"opencc", "-c", "s2t.json", "-i", (folder / "text-utf8.txt").string(), "-o",
                        (folder / "opencc-out.txt").string()});
        if (time > 0) {
            // Against the GBK bytes of the same text, so both rates count the same characters.
            opencc = megabytesPerSecond(text.size(), time);
            rows.push_back({"opencc -c s2t.json (UTF-8, same text)", opencc, 0});
        }
    }

    std::printf("In memory (rates count the text's GBK bytes):\n%-40s %10s %12s %9s %10s\n", "",
                "MB/s", "minimal MB/s", "time /min", "/opencc");
    for (const Row& row : rows) {
        std::printf("%-40s %10.1f", row.name.c_str(), row.rate);
        if (row.minimal > 0) {
            std::printf(" %12.1f %9.2f", row.minimal, row.minimal / row.rate);
        } else {
            std::printf(" %12s %9s", "", "");
        }
        if (opencc > 0) std::printf(" %10.1f", row.rate / opencc);
        std::printf("\n");
    }
    if (opencc <= 0) std::printf("(opencc is not installed: apt-get install opencc)\n");
    std::printf("\none pass / entry by entry: %.0f times\n", engine / entryByEntry);

    // tesmadil-convert end to end, each mode beside the minimal converter doing the same job
    // (tesmadil_minimal_converter: pieces into one buffer, one lookup per character, pieces
    // out), runs interleaved, the median of each; every rate counts the text's GBK bytes.
    const fs::path minimal = self.parent_path() / "tesmadil_minimal_converter";
    const fs::path hello = self.parent_path() / "tesmadil_hello";
    if (fs::exists(converter) && fs::exists(minimal)) {
        const fs::path gbkFile = folder / "text-gbk.txt", utf8File = folder / "text-utf8-e2e.txt",
                       emptyFile = folder / "empty.txt";
        std::ofstream(gbkFile, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        std::ofstream(utf8File, std::ios::binary)
            .write(utf8Text.data(), static_cast<std::streamsize>(utf8Text.size()));
        std::ofstream{emptyFile};
        // The minimal converter's tables, as files: a length byte and the form, for each key.
        const auto writeTable = [&](const fs::path& file, bool annotate, bool byCodePoint,
                                    bool utf8Out) {
            std::string bytes;
            for (const std::string& form : minimalForms(dictionary, annotate, byCodePoint, utf8Out)) {
                bytes += static_cast<char>(form.size());
                bytes += form;
            }
            std::ofstream(file, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
        const fs::path plainFile = folder / "plain.table", annotatedFile = folder / "annotated.table",
                       utf8File8 = folder / "utf8.table", gbkToUtf8File = folder / "gbk-utf8.table";
        writeTable(plainFile, false, false, false);
        writeTable(annotatedFile, true, false, false);
        writeTable(utf8File8, false, true, true);
        writeTable(gbkToUtf8File, false, false, true);

        struct Mode {
            const char* name;
            std::vector<std::string> tesmadil, baseline;
            std::vector<double> times, baselineTimes;
        };
        const std::string c = converter.string(), m = minimal.string(), g = gbkFile.string(),
                          u = utf8File.string();
        std::vector<Mode> modes = {
            {"to traditional, -e gbk", {c, "-e", "gbk", g, "-o", "/dev/null"},
             {m, "gbk", plainFile.string(), g, "/dev/null"}, {}, {}},
            {"annotated, -e gbk -a", {c, "-e", "gbk", "-a", g, "-o", "/dev/null"},
             {m, "gbk", annotatedFile.string(), g, "/dev/null"}, {}, {}},
            {"-e utf-8", {c, "-e", "utf-8", u, "-o", "/dev/null"},
             {m, "utf-8", utf8File8.string(), u, "/dev/null"}, {}, {}},
            {"UTF-8 found from the text", {c, u, "-o", "/dev/null"},
             {m, "utf-8", utf8File8.string(), u, "/dev/null"}, {}, {}},
            {"GBK in, UTF-8 out", {c, "-e", "gbk", "-E", "utf-8", g, "-o", "/dev/null"},
             {m, "gbk", gbkToUtf8File.string(), g, "/dev/null"}, {}, {}},
            // A real file: replaced safely, flushed to the disk before it takes the name; the
            // minimal converter only writes it.
            {"-e gbk -o FILE (flushed)", {c, "-e", "gbk", g, "-o", (folder / "out.txt").string()},
             {m, "gbk", plainFile.string(), g, (folder / "out-minimal.txt").string()}, {}, {}},
        };
        for (int round = 0; round < 7; ++round) {
            for (Mode& mode : modes) {
                mode.times.push_back(runCommand(mode.tesmadil).first);
                mode.baselineTimes.push_back(runCommand(mode.baseline).first);
            }
        }
        const auto median = [](std::vector<double> times) {
            std::sort(times.begin(), times.end());
            return times[times.size() / 2];
        };
        std::printf("\ntesmadil-convert end to end against the minimal converter, %.1f MB of text "
                    "(median of 7):\n  %-28s %14s %14s %8s\n",
                    text.size() / 1e6, "", "tesmadil MB/s", "minimal MB/s", "ratio");
        for (const Mode& mode : modes) {
            const double ours = median(mode.times), least = median(mode.baselineTimes);
            std::printf("  %-28s %14.1f %14.1f %8.2f\n", mode.name,
                        megabytesPerSecond(text.size(), ours), megabytesPerSecond(text.size(), least),
                        ours / least);
        }
        // The same text in UTF-8 against GBK byte for byte: the median of each round's ratio,
        // the two runs of a round being next to each other.
        const auto againstGbk = [&](const Mode& mode) {
            std::vector<double> ratios;
            for (std::size_t i = 0; i < mode.times.size(); ++i)
                ratios.push_back(mode.times[i] / modes[0].times[i]);
            return median(ratios);
        };
        std::printf("  UTF-8 against -e gbk on the same text: %.2f times the time (-e utf-8), %.2f "
                    "(found from the text)\n",
                    againstGbk(modes[2]), againstGbk(modes[3]));
        if (fs::exists(hello)) {
            std::vector<double> empty, nothing;
            for (int round = 0; round < 21; ++round) {
                empty.push_back(runCommand({c, emptyFile.string(), "-o", "/dev/null"}).first);
                nothing.push_back(runCommand({hello.string()}).first);
            }
            std::printf("  %-28s %11.1f ms %11.1f ms %8.2f   (against a C++ hello-world)\n",
                        "empty input", median(empty) * 1e3, median(nothing) * 1e3,
                        median(empty) / median(nothing));
        }
    }

    if (hugeMegabytes > 0 && fs::exists(converter)) {
        const fs::path huge = folder / "huge.txt";
        {
            std::ofstream file(huge, std::ios::binary);
            for (std::size_t written = 0; written < (hugeMegabytes << 20); written += text.size()) {
                file.write(text.data(), static_cast<std::streamsize>(std::min(
                                            text.size(), (hugeMegabytes << 20) - written)));
            }
        }
        // Peak memory is read by /usr/bin/time, a small process of its own: a child forked
        // from this one would count this benchmark's memory as its own.
        const fs::path report = folder / "memory.txt";
        const auto [time, memory] =
            runCommand({"/usr/bin/time", "-f", "%M", "-o", report.string(), converter.string(),
                        huge.string(), "-o", (folder / "huge-out.txt").string()});
        long peak = 0;
        std::ifstream(report) >> peak;
        if (time > 0) {
            std::printf(
                "tesmadil-convert on %zu MB: %.1f s, %.0f MB/s end to end, peak memory %.1f MB\n",
                hugeMegabytes, time, megabytesPerSecond(hugeMegabytes << 20, time), peak / 1024.0);
        } else {
            std::printf(
                "tesmadil-convert on %zu MB could not run (it needs /usr/bin/time: apt-get install "
                "time)\n",
                hugeMegabytes);
        }
    }
    if (!std::getenv("TESMADIL_BENCHMARK_KEEP")) fs::remove_all(folder);
    return sink == 42 ? 1 : 0;
}
