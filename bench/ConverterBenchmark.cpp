// Figures for the whole-text converter, printed side by side in one run:
//   the one-pass engine on a generated GBK text (>= 10 MB), both directions and annotated;
//   the entry-by-entry rule on a smaller sample of the same text, scaled to MB/s;
//   a plain 65,536-entry table scan over the same text, as the ceiling of any lookup converter;
//   opencc (s2t.json) on the same text in UTF-8, when opencc is installed;
//   the converter's peak memory on a 1 GB file.
// Run by hand: build/bench/tesmadil_converter_benchmark [--megabytes N] [--huge-megabytes N]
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
#include <string>
#include <vector>

#include "SampleText.h"
#include "core/GbkCodec.h"
#include "core/TextConversion.h"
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

// The ceiling: the same walk over the text with one table lookup and one two-byte store per
// character, as any table-driven converter must at least do.
std::size_t tableScan(const std::string& text, const std::vector<std::uint16_t>& table,
                      std::string& out) {
    out.resize(text.size() + 2);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = in + text.size();
    char* o = out.data();
    // The walk without a branch on the lead byte, as the engine does (a final byte is left out).
    while (in + 1 < end) {
        const unsigned first = in[0];
        const unsigned pair = first - 0x81u < 0x7Eu;
        const unsigned mask = 0u - pair;
        const std::uint16_t mapped = table[((first << 8 | in[1]) & mask) | (first & ~mask)];
        std::memcpy(o, &mapped, 2);
        o += 1 + pair;
        in += 1 + pair;
    }
    return static_cast<std::size_t>(o - out.data());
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

    struct Row {
        std::string name;
        double rate;
    };
    std::vector<Row> rows;
    std::string out;
    for (auto [name, direction, annotate] :
         {std::tuple{"one pass, JTF", Direction::JTF, false},
          std::tuple{"one pass, FTJ", Direction::FTJ, false},
          std::tuple{"one pass, JTF annotated", Direction::JTF, true}}) {
        const double t = seconds(
            [&] { out = tesmadil::convertWholeText(dictionary, text, direction, annotate); }, 5);
        rows.push_back({name, megabytesPerSecond(text.size(), t)});
    }
    const double engine = rows.front().rate;
    const double entryByEntry = megabytesPerSecond(
        sample.size(),
        seconds(
            [&] { out = tesmadil::convertEntryByEntry(dictionary, sample, Direction::JTF, false); },
            2));
    rows.push_back({"entry by entry, JTF", entryByEntry});

    std::vector<std::uint16_t> table(65536);
    for (unsigned code = 0; code < 65536; ++code)
        table[code] = static_cast<std::uint16_t>(code ^ 0x0101);
    std::size_t sink = 0;
    const double ceiling =
        megabytesPerSecond(text.size(), seconds([&] { sink += tableScan(text, table, out); }, 5));
    rows.push_back({"65,536-entry table scan (ceiling)", ceiling});

    double opencc = -1;
    const fs::path folder = fs::temp_directory_path() / "tesmadil-benchmark";
    fs::create_directories(folder);
    if (onPath("opencc")) {
        const std::string utf8 = tesmadil::gbk::toUtf8(text);
        std::ofstream(folder / "text-utf8.txt", std::ios::binary)
            .write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
        const auto [time, memory] =
            runCommand({"opencc", "-c", "s2t.json", "-i", (folder / "text-utf8.txt").string(), "-o",
                        (folder / "opencc-out.txt").string()});
        if (time > 0) {
            // Against the GBK bytes of the same text, so both rates count the same characters.
            opencc = megabytesPerSecond(text.size(), time);
            rows.push_back({"opencc -c s2t.json (UTF-8, same text)", opencc});
        }
    }

    std::printf("%-40s %12s %10s %10s\n", "", "MB/s", "/ceiling", "/opencc");
    for (const Row& row : rows) {
        std::printf("%-40s %12.1f %10.3f", row.name.c_str(), row.rate, row.rate / ceiling);
        if (opencc > 0) std::printf(" %10.1f", row.rate / opencc);
        std::printf("\n");
    }
    if (opencc <= 0) std::printf("(opencc is not installed: apt-get install opencc)\n");
    std::printf("\none pass / entry by entry: %.0f times\n", engine / entryByEntry);

    // tesmadil-convert end to end on the same text as GBK and as UTF-8, runs interleaved, the
    // median of each; both rates count the text's GBK bytes, so they compare the same work.
    if (fs::exists(converter)) {
        const fs::path gbkFile = folder / "text-gbk.txt", utf8File = folder / "text-utf8-e2e.txt";
        std::ofstream(gbkFile, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        const std::string utf8 = tesmadil::gbk::toUtf8(text);
        std::ofstream(utf8File, std::ios::binary)
            .write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
        struct Mode {
            const char* name;
            std::vector<std::string> arguments;
            std::vector<double> times;
        };
        std::vector<Mode> modes = {
            {"-e gbk", {converter.string(), "-e", "gbk", gbkFile.string(), "-o", "/dev/null"}, {}},
            {"-e utf-8", {converter.string(), "-e", "utf-8", utf8File.string(), "-o", "/dev/null"}, {}},
            {"UTF-8 found from the text", {converter.string(), utf8File.string(), "-o", "/dev/null"}, {}},
            {"GBK in, UTF-8 out",
             {converter.string(), "-e", "gbk", "-E", "utf-8", gbkFile.string(), "-o", "/dev/null"}, {}},
        };
        for (int round = 0; round < 7; ++round) {
            for (Mode& mode : modes)
                mode.times.push_back(runCommand(mode.arguments).first);
        }
        std::printf("\ntesmadil-convert end to end, %.1f MB of text (median of 7):\n",
                    text.size() / 1e6);
        double gbkRate = 0;
        for (Mode& mode : modes) {
            std::sort(mode.times.begin(), mode.times.end());
            const double rate = megabytesPerSecond(text.size(), mode.times[3]);
            if (gbkRate == 0) gbkRate = rate;
            std::printf("  %-28s %8.1f MB/s   %.2f x the time of -e gbk\n", mode.name, rate,
                        gbkRate / rate);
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
    fs::remove_all(folder);
    return sink == 42 ? 1 : 0;
}
