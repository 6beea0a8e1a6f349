#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/ConverterCommand.h"

namespace tesmadil {
namespace {

// A large GBK file is converted on several threads: the bytes must be the same as on one
// thread, in every direction and with annotation, to standard output, to a file and over the
// file itself, from the file named or from standard input; and a failure the same.
class ThreadedConversion : public test::ConverterCommandTest {};

// Made from a seed, a little over the size from which a file goes on threads: common
// characters, the ones the table changes (and, with even seeds, those whose forms hang on
// another's presence: 镟 碹 鏇 and their traditional forms), line breaks, and some bytes of any
// value (which GBK going out as UTF-8 refuses, naming the first).
std::string largeText(unsigned seed) {
    std::mt19937 random(seed);
    // 镟 碹 鏇 璇 旋, in GBK.
    const std::vector<std::string> rare = {"\xEF\xE0", "\xED\xDB", "\xE6\x9B", "\xE8\xAF",
                                           "\xD0\xFD"};
    std::string text;
    const std::size_t size = (std::size_t{9} << 20) + seed;
    text.reserve(size + 4);
    while (text.size() < size) {
        const unsigned pick = random() % 10000;
        if (pick < 2 && seed % 2 == 0) {
            text += rare[random() % rare.size()];
        } else if (pick < 300) {
            text += '\n';
        } else if (pick < 310) {
            text += static_cast<char>(random() % 256);
        } else {
            text += static_cast<char>(0xB0 + random() % 0x28);
            text += static_cast<char>(0xA1 + random() % 0x5E);
        }
    }
    return text;
}

struct Way {
    const char* name;
    std::vector<std::string> arguments;
    friend void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }
};

class ThreadedConversionSame : public ThreadedConversion,
                               public ::testing::WithParamInterface<Way> {};

TEST_P(ThreadedConversionSame, AsOnOneThread) {
    for (unsigned seed : {1u, 2u}) {
        const std::string text = largeText(seed);
        const auto file = write("in.txt", text);
        std::vector<std::string> arguments = GetParam().arguments;
        // From standard input (the file, on as many threads as there are), and the file named
        // on one thread.
        const test::Outcome piped = run(arguments, text);
        arguments.push_back(file.string());
        const test::Outcome single = run(arguments, "", {"TESMADIL_THREADS=1"});
        ASSERT_EQ(single.status, piped.status) << single.err;
        ASSERT_TRUE(single.out == piped.out) << "seed " << seed;
        for (const char* threads : {"TESMADIL_THREADS=3", "TESMADIL_THREADS=5"}) {
            const test::Outcome threaded = run(arguments, "", {threads});
            ASSERT_EQ(threaded.status, single.status) << threaded.err;
            ASSERT_EQ(threaded.err, single.err);
            ASSERT_EQ(threaded.out.size(), single.out.size()) << threads << " seed " << seed;
            ASSERT_TRUE(threaded.out == single.out) << threads << " seed " << seed;
            // A file, replaced only once whole, and the input itself: or nothing left at all.
            std::vector<std::string> toFile = arguments;
            toFile.insert(toFile.end() - 1, {"-o", path("out.txt").string()});
            const test::Outcome filed = run(toFile, "", {threads});
            ASSERT_EQ(filed.status, single.status) << filed.err;
            ASSERT_EQ(filed.err, single.err);
            if (single.status == 0) {
                ASSERT_TRUE(read(path("out.txt")) == single.out) << threads << " seed " << seed;
            } else {
                ASSERT_FALSE(std::filesystem::exists(path("out.txt")));
            }
            std::vector<std::string> inPlace = arguments;
            inPlace.insert(inPlace.end() - 1, "--in-place");
            ASSERT_EQ(run(inPlace, "", {threads}).status, single.status);
            ASSERT_TRUE(read(file) == (single.status == 0 ? single.out : text))
                << threads << " seed " << seed;
            std::filesystem::remove(path("out.txt"));
            write("in.txt", text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ThreadedConversionSame,
                         ::testing::Values(Way{"ToTraditional", {"-e", "gbk"}},
                                           Way{"ToSimplified", {"-e", "gbk", "-t", "simplified"}},
                                           Way{"Annotated", {"-e", "gbk", "-a"}},
                                           Way{"AnnotatedToSimplified",
                                               {"-e", "gbk", "-a", "-t", "simplified"}},
                                           Way{"NamedOutputEncoding", {"-e", "gbk", "-E", "gbk"}},
                                           Way{"OutAsUtf8", {"-e", "gbk", "-E", "utf-8"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesmadil
