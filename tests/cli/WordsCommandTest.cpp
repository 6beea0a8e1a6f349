// The converter by words (--phrases): every encoding, detection, annotation, the characters no
// word decided, many files and -i, and the table's rule still the default.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/Gbk.h"
#include "support/ConverterCommand.h"
#include "support/TempDir.h"

// Each test gets run, write, read and path from test::ConverterCommandTest; this fixture adds
// nothing of its own.
extern char** environ;

namespace tesmadil {
namespace {

using test::G;

using test::Outcome;

class WordsCommand : public test::ConverterCommandTest {};

// One row: the converter's arguments, its standard input, and the exact bytes expected on standard
// output, so line endings and a leading mark must come through unchanged.
struct Conversion {
    const char* name;
    // gtest calls PrintTo to show the parameter, so a failing row is shown by its name rather than
    // as raw bytes.
    friend void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> arguments;
    std::string input, output;
};

class WordsCommandConverts : public WordsCommand, public ::testing::WithParamInterface<Conversion> {};

// Status 0 is checked with standard error printed on failure, then the output is compared byte for
// byte.
TEST_P(WordsCommandConverts, StandardInputToStandardOutput) {
    const auto outcome = run(GetParam().arguments, GetParam().input);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, GetParam().output);
}

// With no name generator, gtest numbers these rows. Detected gives no -e, so the encoding is found
// from the text. TableStaysTheDefault shows the table's rule turning 头发 into 頭發, where --phrases
// gives 頭髮.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordsCommandConverts,
    ::testing::Values(
        Conversion{"Utf8", {"--phrases", "-e", "utf-8"}, "重新制作，因此系统\n", "重新製作，因此系統\n"},
        Conversion{"Gbk", {"--phrases", "-e", "gbk"}, G("因此系统\r\n"), G("因此系統\r\n")},
        Conversion{"ToSimplified", {"--phrases", "-t", "simplified", "-e", "utf-8"}, "乾隆瞭解", "乾隆了解"},
        Conversion{"Annotated", {"--phrases", "-a", "-e", "utf-8"}, "头发", "头(頭) 发(髮) "},
        Conversion{"Detected", {"--phrases"}, "操作系统的头发和历史\n", "操作系統的頭髮和歷史\n"},
        Conversion{"Utf16Out", {"--phrases", "-e", "utf-8", "-E", "utf-16le"}, "系统",
                   std::string("\xFF\xFE\xFB\x7C\x71\x7D", 6)},
        Conversion{"Big5Out", {"--phrases", "-e", "utf-8", "-E", "big5"}, "头发", "\xC0\x59\xBE\x76"},
        Conversion{"MarkKept", {"--phrases", "-e", "utf-8"}, "\xEF\xBB\xBF系统", "\xEF\xBB\xBF系統"},
        Conversion{"Empty", {"--phrases", "-e", "utf-8"}, "", ""},
        Conversion{"Taiwan", {"--phrases", "--region=tw", "-e", "utf-8"}, "因为里面", "因為裡面"},
        // The region's names are one table's, which the web package shares: any case.
        Conversion{"TaiwanInCapitals", {"--phrases", "--region=TW", "-e", "utf-8"}, "因为里面", "因為裡面"},
        Conversion{"FromHongKong", {"--phrases", "--region", "hk", "-t", "simplified", "-e", "utf-8"}, "啓動裏面", "启动里面"},
        Conversion{"TaiwansWords", {"--phrases", "--region=tw", "--region-words", "-e", "utf-8"}, "软件的鼠标",
                   "軟體的滑鼠"},
        Conversion{"FromTaiwansWords", {"--phrases", "--region-words", "--region=tw", "-t", "simplified", "-e", "utf-8"},
                   "軟體的滑鼠", "软件的鼠标"},
        Conversion{"HongKongsWords", {"--phrases", "--region=hk", "--region-words", "-e", "utf-8"}, "甲胄", "甲胄"},
        // Without --phrases the table's rule, as ever.
        Conversion{"TableStaysTheDefault", {"-e", "utf-8"}, "因此系统头发", "因此係統頭發"}));

// A character the output encoding cannot hold is named at its own first byte, as the table's
// rule names it: not at the end of the piece or the run it came in.
struct Unwritable {
    const char* name;
    friend void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }
    // Given without --phrases: the test adds it to a copy, so the same list can be run again under
    // the table's rule.
    std::vector<std::string> arguments;
    std::string input;
    std::string named;  // "U+56FD (国) at byte offset 1"
    bool tableAgrees;   // the table's rule names the same place
};

class WordsCommandCannotWrite : public WordsCommand, public ::testing::WithParamInterface<Unwritable> {};

// With --phrases the run must fail with status 1, write nothing to standard output, and name the
// character. When tableAgrees, the same arguments without --phrases must name the same place, so
// the two modes report alike.
TEST_P(WordsCommandCannotWrite, NamesTheCharactersOwnOffset) {
    const Unwritable& c = GetParam();
    // A copy, so c.arguments stays free of --phrases for the second run.
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--phrases");
    const auto outcome = run(arguments, c.input);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    // Only this part of the message is fixed; whatever comes around it is not checked.
    EXPECT_NE(outcome.err.find("The character " + c.named + " cannot be written"), std::string::npos) << outcome.err;
    if (c.tableAgrees) {
        const auto table = run(c.arguments, c.input);
        EXPECT_NE(table.err.find("The character " + c.named + " cannot be written"), std::string::npos) << table.err;
    }
}

// Offsets count input bytes before conversion, while the name shows the converted character: with
// -t simplified, 國 becomes 国, which Big5 cannot hold. In "中a國", 中 takes 3 bytes and a takes one,
// so 國 is at 4; in "中文aé", é is at 7. AfterALongerForm cannot agree, because --region-words
// without --phrases is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordsCommandCannotWrite,
    ::testing::Values(
        Unwritable{"AfterAscii", {"-t", "simplified", "-e", "utf-8", "-E", "big5"}, "a國", "U+56FD (国) at byte offset 1", true},
        Unwritable{"InAWord", {"-t", "simplified", "-e", "utf-8", "-E", "big5"}, "ab國家", "U+56FD (国) at byte offset 2", true},
        Unwritable{"SecondRun", {"-t", "simplified", "-e", "utf-8", "-E", "big5"}, "中a國", "U+56FD (国) at byte offset 4", true},
        Unwritable{"Big5In", {"-t", "simplified", "-e", "big5", "-E", "big5"}, "a\xB0\xEA", "U+56FD (国) at byte offset 1", true},
        Unwritable{"Gb18030In", {"-t", "simplified", "-e", "gb18030", "-E", "big5"}, G("a國"), "U+56FD (国) at byte offset 1", true},
        // Annotated: the character itself, written beside its form.
        Unwritable{"Annotated", {"-a", "-e", "utf-8", "-E", "big5"}, "頭发", "U+53D1 (发) at byte offset 3", true},
        Unwritable{"NotHan", {"-e", "utf-8", "-E", "big5"}, "中文aé", "U+00E9 (é) at byte offset 7", true},
        // After a word whose form is longer (Taiwan's 簽帳金融卡 for 借记卡).
        Unwritable{"AfterALongerForm", {"--region=tw", "--region-words", "-e", "utf-8", "-E", "big5"}, "借记卡\xE3\x90\x80",
                   "U+3400 (㐀) at byte offset 9", false},
        // In a run longer than one piece, and past the first piece of the input.
        Unwritable{"LongRun", {"-t", "simplified", "-e", "utf-8", "-E", "big5"}, []{
                       // 20000 copies of 中, 3 bytes each, put 國 at byte 60000.
                       std::string s;
                       for (int i = 0; i < 20000; ++i) s += "中";
                       return s + "國";
                   }(), "U+56FD (国) at byte offset 60000", true},
        Unwritable{"LatePiece", {"-t", "simplified", "-e", "utf-8", "-E", "big5"}, std::string(200000, 'x') + "國",
                   "U+56FD (国) at byte offset 200000", true}));

// A 发 that no word decides is converted to 發 and reported with its other form, while 头发 as a word
// becomes 頭髮 and goes unreported.
TEST_F(WordsCommand, ReportsCharactersNoWordDecided) {
    const auto outcome = run({"--phrases", "--report-uncertain", "-e", "utf-8"}, "头发\n他说：发");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "頭髮\n他說：發");
    // "-" stands for standard input. 2 is the line and 4 is the column counted in characters (他,
    // 说, ：, then 发); counting bytes would give 10.
    EXPECT_EQ(outcome.err, "-:2:4: 发 -> 發 (also 髮)\n");
    // Status 2 refuses the options themselves, unlike status 1 for text that cannot be converted.
    EXPECT_EQ(run({"--report-uncertain", "-e", "utf-8"}, "发").status, 2) << "only with --phrases";
    EXPECT_EQ(run({"--region=tw", "-e", "utf-8"}, "发").status, 2) << "only with --phrases";
    // Even with --phrases, --region=cn and an empty region are refused.
    EXPECT_EQ(run({"--phrases", "--region=cn", "-e", "utf-8"}, "发").status, 2);
    EXPECT_EQ(run({"--phrases", "--region=", "-e", "utf-8"}, "发").status, 2);
    // --region-words needs both --phrases and --region. With either one missing, the run gets
    // status 2 and a message naming --phrases.
    for (const std::vector<std::string>& alone : {std::vector<std::string>{"--region-words", "--phrases"},
                                                   std::vector<std::string>{"--region-words", "--region=tw"}}) {
        auto arguments = alone;
        arguments.insert(arguments.end(), {"-e", "utf-8"});
        const auto outcome = run(arguments, "软件");
        EXPECT_EQ(outcome.status, 2) << "only with --phrases and --region";
        EXPECT_NE(outcome.err.find("goes with --phrases"), std::string::npos) << outcome.err;
    }
}

// The list skips # lines and blank lines, accepts CRLF endings, and pairs words by a tab. It
// applies in both directions, and a line split by a space instead fails with its line number.
TEST_F(WordsCommand, UsersWordsWinBothWays) {
    const auto list = write("words.txt", "# terms\n软件\t軟體\r\n\n头发\t头髮\n");
    auto outcome = run({"--phrases", "--words=" + list.string(), "-e", "utf-8"}, "软件的头发长");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The user's 头髮 wins over 頭髮 for 头发, while 长, in no listed word, still converts to 長.
    EXPECT_EQ(outcome.out, "軟體的头髮長");
    outcome = run({"--phrases", "--words", list.string(), "-t", "simplified", "-e", "utf-8"}, "軟體");
    EXPECT_EQ(outcome.out, "软件");
    const auto bad = write("bad.txt", "软件 軟體\n");
    outcome = run({"--phrases", "--words=" + bad.string(), "-e", "utf-8"}, "软件");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("Line 1 of the word list"), std::string::npos) << outcome.err;
    EXPECT_EQ(run({"--words=" + list.string(), "-e", "utf-8"}, "软件").status, 2) << "only with --phrases";
}

// 系统 takes 6 UTF-8 bytes, so the 0xFF sits at offset 6. With -o, the old file keeps its content,
// because nothing is written unless the whole input converts.
TEST_F(WordsCommand, InvalidTextWritesNothing) {
    const auto outcome = run({"--phrases", "-e", "utf-8"}, "系统\xFF");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("byte offset 6"), std::string::npos) << outcome.err;
    const auto file = write("old.txt", "old");
    EXPECT_EQ(run({"--phrases", "-e", "utf-8", "-o", file.string()}, "系统\xFF").status, 1);
    EXPECT_EQ(read(file), "old");
}

// -D writes each file into the folder under its own name. -i converts a.txt in place, with its
// encoding found from the text since no -e is given.
TEST_F(WordsCommand, ManyFilesIntoAFolderOrInPlace) {
    std::filesystem::create_directory(path("out"));
    const auto a = write("a.txt", "操作系统的头发和历史\n");
    const auto b = write("b.txt", G("因此系统"));
    auto outcome = run({"--phrases", "-e", "gbk", "-D", path("out").string(), b.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read(path("out/b.txt")), G("因此系統"));
    outcome = run({"--phrases", "-i", a.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read(a), "操作系統的頭髮和歷史\n");
}

}  // namespace
}  // namespace tesmadil
