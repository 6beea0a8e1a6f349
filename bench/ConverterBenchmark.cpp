// Figures for the whole-text converter, printed side by side in one run:
//   the one-pass engine on a generated GBK text (>= 10 MB), both directions and annotated;
//   the entry-by-entry rule on a smaller sample of the same text, scaled to MB/s;
//   beside each, the minimal loop doing the same job in memory (MinimalLoop.h): plain,
//   annotated, UTF-8, and the engine on a text without a single ASCII byte;
//   opencc (s2t.json) on the same text in UTF-8, when opencc is installed;
//   the goals: tesmadil-convert plain, annotated and UTF-8 beside the minimal converter and
//   cat, on the sample text and on real prose (fortunes-zh), at 20 and 200 MB, and a 4 KB file;
//   the converter's peak memory on a 1 GB file.
// Run by hand: build/bench/tesmadil_converter_benchmark [--megabytes N] [--huge-megabytes N]
//   [--rounds N] [--goal-megabytes 20,200]
// With TESMADIL_BENCHMARK_KEEP set, the texts and the minimal converter's tables stay in the
// temporary folder's tesmadil-benchmark/, for timing commands by hand.
#include <fcntl.h>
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
#include "ProseText.h"
#include "SampleText.h"
#include "core/engine/CharExpansion.h"
#include "core/encoding/GbkCodec.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/TextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "data/BuiltInTable.h"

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

// The processor time (user and system) of the last command runCommand() ran, in seconds: on a
// machine that other work loads, it moves far less than the wall time.
double lastProcessorTime = 0;

// Runs a command and returns its wall time in seconds and its peak resident memory in KiB,
// or a negative time when it could not run or failed.
// `output`: a file standard output goes to, emptied first; nothing: this program's.
// `setting`: NAME=VALUE set in the command's environment.
std::pair<double, long> runCommand(std::vector<std::string> arguments,
                                   const std::string& output = std::string(),
                                   const char* setting = nullptr) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (setting) ::putenv(const_cast<char*>(setting));
        if (!output.empty()) {
            const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file < 0 || ::dup2(file, 1) < 0) ::_exit(126);
            ::close(file);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {-1, 0};
    }
    lastProcessorTime = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                        usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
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


// A file of `text` at `path`.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The goals, end to end, from files the page cache holds, every program writing to a file,
// timed by the processor time it took (user and system, so that other work on the machine
// weighs little): tesmadil-convert in each mode (plain GBK, annotated, UTF-8) beside the minimal
// converter doing the same job and `cat` of the same input, on the sample text and on prose,
// at each size. Rounds interleave every program and mode, so that a change in the machine's
// load falls on all of them alike; each ratio is the median of the rounds' own ratios, with the
// range of them beside it.
void goals(const fs::path& converter, const fs::path& minimal, const fs::path& folder,
           const CharDictionary& dictionary, const fs::path& plainTable, const fs::path& annotatedTable,
           const fs::path& utf8Table, int rounds, const std::vector<std::size_t>& sizes) {
    struct Text {
        std::string name;
        std::size_t megabytes;
        fs::path gbk, utf8;
        std::size_t bytes;  // GBK bytes
    };
    std::vector<Text> texts;
    for (const std::size_t megabytes : sizes) {
        const std::string sample = tesmadil::bench::sampleText(dictionary, megabytes * 1000000);
        const std::string prose = tesmadil::bench::proseText(megabytes * 1000000);
        for (const auto& [name, text] : {std::pair{"sample", &sample}, std::pair{"prose", &prose}}) {
            if (text->empty()) {
                std::printf("(no prose: fortunes-zh is not installed)\n");
                continue;
            }
            const std::string base = std::string(name) + "-" + std::to_string(megabytes);
            Text t{name, megabytes, folder / (base + "-gbk.txt"), folder / (base + "-utf8.txt"),
                   text->size()};
            writeFile(t.gbk, *text);
            writeFile(t.utf8, tesmadil::gbk::toUtf8(*text));
            texts.push_back(t);
        }
    }
    const std::string c = converter.string(), m = minimal.string(), out = (folder / "goal-out").string();
    struct Mode {
        const char* name;
        std::vector<std::string> (*tesmadil)(const std::string&, const Text&);
        std::string table;
        bool utf8;
        const char* setting;  // in the converter's environment
    };
    // A large GBK file goes on several threads; "1 thread" is the same conversion kept on one.
    static char oneThread[] = "TESMADIL_THREADS=1";
    const auto plain = [](const std::string& c, const Text& t) {
        return std::vector<std::string>{c, "-e", "gbk", t.gbk.string()};
    };
    const auto annotated = [](const std::string& c, const Text& t) {
        return std::vector<std::string>{c, "-e", "gbk", "-a", t.gbk.string()};
    };
    const Mode modes[] = {
        {"plain", plain, plainTable.string(), false, nullptr},
        {"plain/1", plain, plainTable.string(), false, oneThread},
        {"annotated", annotated, annotatedTable.string(), false, nullptr},
        {"annot./1", annotated, annotatedTable.string(), false, oneThread},
        {"UTF-8", [](const std::string& c, const Text& t) {
             return std::vector<std::string>{c, "-e", "utf-8", t.utf8.string()}; },
         utf8Table.string(), true, nullptr},
    };
    // Processor time (user and system) and the time that passed, side by side.
    struct Times {
        std::vector<double> ours, least, cat;
        std::vector<double> oursWall, leastWall, catWall;
    };
    std::vector<Times> times(texts.size() * std::size(modes));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t t = 0; t < texts.size(); ++t) {
            for (std::size_t k = 0; k < std::size(modes); ++k) {
                const Mode& mode = modes[k];
                const std::string in = (mode.utf8 ? texts[t].utf8 : texts[t].gbk).string();
                Times& into = times[t * std::size(modes) + k];
                const auto timed = [&](std::vector<std::string> command, const std::string& to,
                                       std::vector<double>& processor, std::vector<double>& wall,
                                       const char* setting) {
                    const double passed = runCommand(std::move(command), to, setting).first;
                    processor.push_back(passed > 0 ? lastProcessorTime : -1);
                    wall.push_back(passed);
                };
                timed(mode.tesmadil(c, texts[t]), out, into.ours, into.oursWall, mode.setting);
                timed({m, mode.table, in, out}, "", into.least, into.leastWall, nullptr);
                timed({"cat", in}, out, into.cat, into.catWall, nullptr);
            }
        }
    }
    std::printf("\nThe goals: tesmadil-convert against the minimal converter and cat, each writing a "
                "file, by processor time\n(user and system) and by the time that passed (wall), "
                "median (range) of %d interleaved rounds;\nMB/s count the text's GBK bytes; "
                "\"/1\": the converter kept on one thread:\n"
                "  %-8s %4s %-10s %9s %9s %9s %18s %18s %9s %9s %18s %18s\n",
                rounds, "text", "MB", "mode", "tesmadil", "minimal", "cat", "tesmadil/minimal",
                "tesmadil/cat", "wall MB/s", "cat wall", "wall / minimal", "wall / cat");
    bool allNear = true, plainNearCat = true, plainAt200 = false;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        for (std::size_t k = 0; k < std::size(modes); ++k) {
            const Times& x = times[t * std::size(modes) + k];
            std::vector<double> toLeast, toCat, wallToLeast, wallToCat;
            for (std::size_t r = 0; r < x.ours.size(); ++r) {
                toLeast.push_back(x.ours[r] / x.least[r]);
                toCat.push_back(x.ours[r] / x.cat[r]);
                wallToLeast.push_back(x.oursWall[r] / x.leastWall[r]);
                wallToCat.push_back(x.oursWall[r] / x.catWall[r]);
            }
            const auto range = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                char text[64];
                std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", v[v.size() / 2], v.front(),
                              v.back());
                return std::string(text);
            };
            const double bytes = static_cast<double>(texts[t].bytes);
            std::printf("  %-8s %4zu %-10s %9.0f %9.0f %9.0f %18s %18s %9.0f %9.0f %18s %18s\n",
                        texts[t].name.c_str(), texts[t].megabytes, modes[k].name,
                        bytes / 1e6 / medianOf(x.ours), bytes / 1e6 / medianOf(x.least),
                        bytes / 1e6 / medianOf(x.cat), range(toLeast).c_str(), range(toCat).c_str(),
                        bytes / 1e6 / medianOf(x.oursWall), bytes / 1e6 / medianOf(x.catWall),
                        range(wallToLeast).c_str(), range(wallToCat).c_str());
            // Threads buy time that passes with processor time: the engine against the minimal
            // loop is judged on one thread by processor time, the large file against cat on
            // several by the time that passed.
            const bool threaded = modes[k].setting == nullptr && !modes[k].utf8;
            if (!threaded) allNear = allNear && medianOf(toLeast) <= 1.1;
            if (k == 0 && texts[t].megabytes >= 200) {
                plainAt200 = true;
                plainNearCat = plainNearCat && medianOf(wallToCat) <= 1.5;
            }
        }
    }
    // A short file: the start-up, against the minimal converter's (which reads its table too).
    const fs::path shortFile = folder / "short-4k.txt";
    writeFile(shortFile, tesmadil::bench::sampleText(dictionary, 4096));
    std::vector<double> ours, least;
    for (int round = 0; round < 31; ++round) {
        runCommand({c, "-e", "gbk", shortFile.string()}, out);
        ours.push_back(lastProcessorTime);
        runCommand({m, plainTable.string(), shortFile.string(), out});
        least.push_back(lastProcessorTime);
    }
    const double extra = (medianOf(ours) - medianOf(least)) * 1e3;
    std::printf("  a 4 KB file: tesmadil %.2f ms, minimal %.2f ms (median of 31): %.2f ms more\n",
                medianOf(ours) * 1e3, medianOf(least) * 1e3, extra);
    std::printf("Goal: every mode within 1.1 times the minimal converter, on one thread by "
                "processor time: %s\n",
                allNear ? "met" : "not met");
    std::printf("Goal: plain GBK within 1.5 times cat at 200 MB, by the time that passed: %s\n",
                !plainAt200 ? "not measured" : plainNearCat ? "met" : "not met");
    std::printf("Goal: a 4 KB file within the minimal converter's time plus 1 ms: %s\n",
                extra <= 1.0 ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 20, hugeMegabytes = 1024;
    int rounds = 5;
    std::vector<std::size_t> goalSizes = {20, 200};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--goal-megabytes") == 0) {
            goalSizes.clear();
            for (const char* at = argv[i + 1]; *at;) {
                char* end = nullptr;
                goalSizes.push_back(std::strtoul(at, &end, 10));
                at = *end == ',' ? end + 1 : end;
                if (end == at && *at) break;
            }
        }
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--huge-megabytes") == 0)
            hugeMegabytes = std::strtoul(argv[i + 1], nullptr, 10);
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path converter = self.parent_path().parent_path() / "cli" / "tesmadil-convert";

    const CharDictionary& dictionary = tesmadil::builtInTable();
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
    // The minimal converter's tables, as files: each table's image, read with one read.
    const auto writeTable = [&](const fs::path& file, const tesmadil::bench::MinimalTable& table) {
        std::ofstream(file, std::ios::binary)
            .write(table.image().data(), static_cast<std::streamsize>(table.image().size()));
    };
    const fs::path plainFile = folder / "plain.table", annotatedFile = folder / "annotated.table",
                   utf8File8 = folder / "utf8.table", gbkToUtf8File = folder / "gbk-utf8.table";
    writeTable(plainFile, plainTable);
    writeTable(annotatedFile, annotatedTable);
    writeTable(utf8File8, utf8Table);
    if (fs::exists(converter) && fs::exists(minimal)) {
        goals(converter, minimal, folder, dictionary, plainFile, annotatedFile, utf8File8, rounds,
              goalSizes);
    }
    if (fs::exists(converter) && fs::exists(minimal)) {
        const fs::path gbkFile = folder / "text-gbk.txt", utf8File = folder / "text-utf8-e2e.txt",
                       emptyFile = folder / "empty.txt";
        std::ofstream(gbkFile, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        std::ofstream(utf8File, std::ios::binary)
            .write(utf8Text.data(), static_cast<std::streamsize>(utf8Text.size()));
        std::ofstream{emptyFile};
        writeTable(gbkToUtf8File, minimalTable(dictionary, false, false, true));

        struct Mode {
            const char* name;
            std::vector<std::string> tesmadil, baseline;
            std::vector<double> times, baselineTimes;
        };
        const std::string c = converter.string(), m = minimal.string(), g = gbkFile.string(),
                          u = utf8File.string();
        std::vector<Mode> modes = {
            {"to traditional, -e gbk", {c, "-e", "gbk", g, "-o", "/dev/null"},
             {m, plainFile.string(), g, "/dev/null"}, {}, {}},
            {"annotated, -e gbk -a", {c, "-e", "gbk", "-a", g, "-o", "/dev/null"},
             {m, annotatedFile.string(), g, "/dev/null"}, {}, {}},
            {"-e utf-8", {c, "-e", "utf-8", u, "-o", "/dev/null"},
             {m, utf8File8.string(), u, "/dev/null"}, {}, {}},
            {"UTF-8 found from the text", {c, u, "-o", "/dev/null"},
             {m, utf8File8.string(), u, "/dev/null"}, {}, {}},
            {"GBK in, UTF-8 out", {c, "-e", "gbk", "-E", "utf-8", g, "-o", "/dev/null"},
             {m, gbkToUtf8File.string(), g, "/dev/null"}, {}, {}},
            // A real file: replaced safely, flushed to the disk before it takes the name; the
            // minimal converter only writes it.
            {"-e gbk -o FILE (flushed)", {c, "-e", "gbk", g, "-o", (folder / "out.txt").string()},
             {m, plainFile.string(), g, (folder / "out-minimal.txt").string()}, {}, {}},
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
