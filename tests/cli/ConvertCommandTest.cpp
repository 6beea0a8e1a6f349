#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <fstream>
#include <random>

#include "cli/CommandLine.h"
#include "core/engine/TextConversion.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"
#include "support/SmallFileSystem.h"
#include "support/ConverterCommand.h"
#include "support/TempDir.h"
#include "support/Utf16.h"

extern char** environ;

namespace tesmadil {
namespace {

std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

using test::G;
namespace fs = std::filesystem;

using test::utf16be;
using test::utf16le;

// The 24 private-use code points that the system's GB18030 converter has no bytes for.
const std::string kPrivateUse =
    "\uE78D\uE78E\uE78F\uE790\uE791\uE792\uE793\uE794\uE795\uE796\uE816\uE817\uE818\uE81E"
    "\uE826\uE82B\uE82C\uE831\uE832\uE83B\uE843\uE854\uE855\uE864";

using test::Outcome;

class ConvertCommand : public test::ConverterCommandTest {};

struct Conversion {
    const char* name;
    friend void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> arguments;
    std::string input, output;
};

class ConvertCommandConverts : public ConvertCommand,
                               public ::testing::WithParamInterface<Conversion> {};

TEST_P(ConvertCommandConverts, StandardInputToStandardOutput) {
    const auto outcome = run(GetParam().arguments, GetParam().input);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(gbk::toUtf8(outcome.out), gbk::toUtf8(GetParam().output));
    EXPECT_EQ(outcome.out, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommandConverts,
    ::testing::Values(
        Conversion{"DefaultIsTraditional", {"-e", "gbk"}, G("简体中文\r\n"), G("簡體中文\r\n")},
        // A byte-order mark goes out in UTF-8 and UTF-16, never as GB18030's 84 31 95 33.
        Conversion{"MarkNotWrittenInGb18030", {"-E", "gb18030"}, "\xEF\xBB\xBF\xE5\x9B\xBD",
                   "\x87\xF8"},
        Conversion{"MarkKeptInUtf8", {"-e", "utf-16le", "-E", "utf-8"},
                   std::string("\xFF\xFE\xFD\x56", 4), "\xEF\xBB\xBF\xE5\x9C\x8B"},
        Conversion{"Annotated", {"--annotate", "-e", "gbk"}, G("简体中文"), G("简(簡) 体(體) 中文")},
        Conversion{
            "AnnotatedDuplicates", {"-a", "--to=traditional", "-egbk"}, G("干部"), G("干(乾) (幹) 部")},
        // Two GBK characters can be valid UTF-8 too ("乾隆" is): then only -e gbk says what it is.
        Conversion{"Simplified", {"--to", "simplified", "-e", "gbk"}, G("乾隆"), G("干隆")},
        Conversion{"StraddleUntouched", {"-t", "traditional", "-e", "gbk"}, G("八俊"), G("八俊")},
        Conversion{"BytesThatDoNotDecodeStay",
                   {"-", "-e", "gbk"},
                   std::string("\x80\xFF\x00z\xB9", 5),
                   std::string("\x80\xFF\x00z\xB9", 5)},
        Conversion{"Empty", {}, "", ""},
        // Other encodings: what the table does not convert comes out unchanged, also characters
        // outside GBK, and a byte-order mark stays.
        Conversion{"Utf8", {"--encoding", "utf-8"}, "简体中文😀𠀀\r\n", "簡體中文😀𠀀\r\n"},
        Conversion{"Utf8Simplified", {"-e", "utf8", "--to=simplified"}, "乾隆 € é", "干隆 € é"},
        Conversion{"Utf8Annotated", {"--encoding=utf-8", "-a"}, "干部", "干(乾) (幹) 部"},
        Conversion{"Utf8ByteOrderMark", {"-e", "utf-8"}, "\xEF\xBB\xBF国", "\xEF\xBB\xBF國"},
        // Encodings named as Python's codecs name them, aliases too.
        Conversion{"NamedU8", {"-e", "u8"}, "国", "國"},
        Conversion{"NamedUtf_8", {"-e", "UTF_8"}, "国", "國"},
        Conversion{"NamedMs936", {"-e", "ms936"}, G("国"), G("國")},
        Conversion{"Named936", {"-e", "936", "-E", "utf-8-sig"}, G("国"), "國"},
        Conversion{"NamedGb2312", {"-e", "gb2312"}, G("国"), G("國")},
        Conversion{"WrittenAsUtf16", {"-e", "utf-8", "-E", "utf-16"}, "国",
                   std::string("\xFF\xFE\x0B\x57", 4)},
        // The usual option forms: joined values, joined flags, long names cut short, "-" for
        // standard output, options after the file.
        Conversion{"ShortValueJoined", {"-tsimplified", "-egbk"}, G("乾隆"), G("干隆")},
        Conversion{"ShortFlagsJoined", {"-ae", "utf-8"}, "国", "国(國) "},
        Conversion{"LongNameAbbreviated", {"--enc=utf-8", "--t=traditional"}, "国", "國"},
        Conversion{"DashOutputIsStandardOutput", {"-o", "-", "-", "-a", "-e", "gbk"}, G("国"), G("国(國) ")},
        // Found from the text: a byte-order mark, else the reading most likely as Chinese text,
        // when it is clearly so (two characters are not enough to tell GBK from Big5; these are).
        Conversion{"AutoUtf8", {}, "简体中文转换测试\n", "簡體中文轉換測試\n"},
        Conversion{"AutoGbk", {}, G("这是简体中文的转换测试。"), G("這是簡體中文的轉換測試。")},
        Conversion{"AutoBig5", {"-t", "simplified", "-E", "utf-8"},
                   "\xB3\x6F\xAC\x4F\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xAA\xBA\xC2\xE0\xB4\xAB\xB4\xFA\xB8\xD5\xA1\x43",
                   "这是繁体中文的转换测试。"},
        Conversion{"AutoUtf16LeWithNoMark", {}, utf16le(u"简体中文的转换测试"),
                   "\xFF\xFE" + utf16le(u"簡體中文的轉換測試")},
        Conversion{"AutoUtf16BeWithNoMark", {"-E", "utf-8"}, utf16be(u"简体中文的转换测试"),
                   "簡體中文的轉換測試"},
        // Valid GBK that is valid UTF-8 too reads as GBK when its UTF-8 reading is Greek.
        Conversion{"AutoGbkThatIsValidUtf8", {"-E", "utf-8"}, G("为什么"), "為什麼"},
        Conversion{"AutoUtf8ByteOrderMark", {}, "\xEF\xBB\xBF国", "\xEF\xBB\xBF國"},
        Conversion{"AutoUtf16LeByteOrderMark", {}, "\xFF\xFE" + utf16le(u"国家😀"),
                   "\xFF\xFE" + utf16le(u"國家😀")},
        Conversion{"AutoUtf16BeByteOrderMark", {"-a"}, "\xFE\xFF" + utf16be(u"国"),
                   "\xFE\xFF" + utf16be(u"国(國) ")},
        Conversion{"AutoGb18030ByteOrderMark", {}, "\x84\x31\x95\x33\xB9\xFA\x81\x30\x81\x30",
                   "\x84\x31\x95\x33\x87\xF8\x81\x30\x81\x30"},
        // Named encodings, and another encoding for the output in the same step.
        Conversion{"Utf16LeGetsAByteOrderMark", {"-e", "utf-16le"}, utf16le(u"国"),
                   "\xFF\xFE" + utf16le(u"國")},
        Conversion{"Utf16BeToUtf8", {"-e", "UTF-16BE", "-E", "utf-8"}, utf16be(u"国家"), "國家"},
        Conversion{"GbkToUtf8", {"-e", "gbk", "--output-encoding=utf-8"}, G("国家") + "\x80", "國家€"},
        Conversion{"Utf8ToGbk", {"-E", "gbk"}, "国家€", G("國家") + "\x80"},
        Conversion{"TraditionalAsBig5", {"-E", "big5"}, "国家", "\xB0\xEA\xAE\x61"},
        Conversion{"Big5ToSimplified", {"-e", "big5", "-t", "simplified", "-E", "utf-8"},
                   "\xB0\xEA\xAE\x61", "国家"},
        Conversion{"Utf8ByteOrderMarkToUtf16Be", {"-E", "utf-16be"}, "\xEF\xBB\xBF国",
                   "\xFE\xFF" + utf16be(u"國")},
        Conversion{"Utf8ByteOrderMarkToGbkHasNone", {"-E", "gbk"}, "\xEF\xBB\xBF国", G("國")},
        // The private-use points the system's GB18030 leaves out are kept, and have bytes.
        Conversion{"PrivateUsePointsRoundTrip", {}, kPrivateUse + "国", kPrivateUse + "國"},
        Conversion{"PrivateUsePointsInGb18030", {"-E", "gb18030"}, "\uE78D\uE816国",
                   "\x84\x31\x82\x36\x95\x32\x90\x31\x87\xF8"},
        Conversion{"Gb18030FourByte",
                   {"-e", "gb18030"},
                   "\xB9\xFA\x81\x30\x81\x30\x95\x32\x82\x36",
                   "\x87\xF8\x81\x30\x81\x30\x95\x32\x82\x36"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConvertCommand, ReadsFileAndReplacesOutputFile) {
    const auto input = write("in.txt", G("国家"));
    const auto output = write("out.txt", "old and longer content");
    const auto outcome = run({"-e", "gbk", input.string(), "-o", output.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(read(output), G("國家"));
}

TEST_F(ConvertCommand, OutputMayBeTheInputFile) {
    const auto file = write("same.txt", G("万"));
    EXPECT_EQ(run({"-e", "gbk", file.string(), "--output=" + file.string()}).status, 0);
    EXPECT_EQ(read(file), G("萬"));
}

struct Failure {
    const char* name;
    friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> arguments;  // "@" stands for the test's folder
    int status;
    std::string message;  // expected inside standard error
};

class ConvertCommandFails : public ConvertCommand, public ::testing::WithParamInterface<Failure> {};

TEST_P(ConvertCommandFails, WithMessageAndStatus) {
    const auto expand = [&](std::string text) {
        if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir_.string());
        return text;
    };
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments)
        arguments.push_back(expand(argument));
    const auto outcome = run(arguments, "x");
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_NE(outcome.err.find(expand(GetParam().message)), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommandFails,
    ::testing::Values(Failure{"MissingInput",
                              {"@/none.txt"},
                              1,
                              "Cannot open file \"@/none.txt\". No such file or directory"},
                      Failure{"DirectoryInput", {"@"}, 1, "Cannot open file \"@\". Is a directory"},
                      Failure{
                          "OutputFolderMissing",
                          {"-o", "@/missing/out.txt"},
                          1,
                          "Cannot create file \"@/missing/out.txt\". No such file or directory"},
                      Failure{"UnknownOption", {"--fast"}, 2, "unknown option '--fast'"},
                      Failure{"BadDirection", {"--to", "klingon"}, 2, "--to takes"},
                      Failure{"MissingValue", {"-o"}, 2, "option '-o' needs a value"},
                      Failure{"TwoInputs", {"a", "b"}, 2, "only one input file"},
                      Failure{"FolderAndInPlace", {"-D", "@", "-i", "a"}, 2, "do not go together"},
                      Failure{"UnknownEncoding", {"-e", "klingon"}, 2, "--encoding takes"},
                      Failure{"NoAutomaticOutput", {"-E", "auto"}, 2, "--output-encoding takes"},
                      Failure{"UnsupportedEncoding", {"-e", "big5-hkscs"}, 2,
                              "--encoding: the encoding 'big5-hkscs' is not supported"},
                      Failure{"SpellingPythonRefuses", {"-e", "g b k"}, 2, "--encoding takes"},
                      Failure{"Utf16ReadWithoutOrder", {"-e", "utf-16"}, 2, "name the byte order"},
                      Failure{"UnknownShortOption", {"-aq"}, 2, "unknown option '-q'"},
                      Failure{"MissingLongValue", {"--output"}, 2, "option '--output' needs"},
                      // Names as the user typed them, also outside GBK and not UTF-8 at all.
                      Failure{"NameOutsideGbk",
                              {"@/\xF0\x9F\x98\x80.txt"},
                              1,
                              "Cannot open file \"@/\xF0\x9F\x98\x80.txt\". No such file"},
                      Failure{"NameNotUtf8",
                              {"@/\xFF\xFE.txt"},
                              1,
                              "Cannot open file \"@/\xFF\xFE.txt\". No such file"},
                      // A name cannot forge a line of its own, nor send the terminal a command.
                      Failure{"NameWithNewline",
                              {"@/a\nCannot open file \"b.txt\". No such file"},
                              1,
                              "Cannot open file \"@/a\\nCannot open file \"b.txt\". No such"},
                      Failure{"NameWithControlCharacters",
                              {"@/\x1B[2J\r\t\x7F\xC2\x9B.txt"},
                              1,
                              "Cannot open file \"@/\\x1B[2J\\r\\t\\x7F\\xC2\\x9B.txt\". No such"},
                      Failure{"NameWithNewlineAmongMany",
                              {"-D", "@", "@/a\nb"},
                              1,
                              "Cannot open file \"@/a\\nb\". No such"},
                      // The word that holds the unknown letter, not the option before it.
                      Failure{"DashFileNamed",
                              {"--in-place", "-dash.txt"},
                              2,
                              "unknown option '-d' in '-dash.txt' (a file whose name starts with "
                              "'-' goes after '--': -- -dash.txt)"},
                      Failure{"DashFileAfterValue",
                              {"-e", "gbk", "-xa"},
                              2,
                              "unknown option '-x' in '-xa'"},
                      Failure{"OutputFolderAboveMissing",
                              {"-D", "@/missing/deeper", "@/a.txt", "@/b.txt"},
                              1,
                              "Cannot create folder \"@/missing/deeper\". No such file or directory"},
                      // A write that fails names the file and the reason.
                      Failure{"OutputFull",
                              {"-o", "/dev/full"},
                              1,
                              "Cannot write file \"/dev/full\". No space left on device"}),
    [](const auto& info) { return info.param.name; });

struct Refused {
    const char* name;
    std::string encoding, input, message;
    std::vector<std::string> more = {};  // further options
    friend void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }
};

class ConvertCommandRefuses : public ConvertCommand,
                              public ::testing::WithParamInterface<Refused> {};

TEST_P(ConvertCommandRefuses, InvalidTextNamingTheOffsetAndWritesNothing) {
    const auto input = write("in.txt", GetParam().input);
    // No encoding: found from the text.
    const std::vector<std::string> named =
        GetParam().encoding.empty() ? std::vector<std::string>{}
                                    : std::vector<std::string>{"-e", GetParam().encoding};
    std::vector<std::string> arguments = named;
    arguments.insert(arguments.end(), {input.string(), "-o", path("out.txt").string()});
    arguments.insert(arguments.end(), GetParam().more.begin(), GetParam().more.end());
    const auto outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
    // The input and the three files of run(), nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              4)
        << "no temporary file is left";

    // Nor anything to standard output, also where the text fails pieces after its start.
    std::vector<std::string> toStandardOutput = named;
    toStandardOutput.push_back(input.string());
    toStandardOutput.insert(toStandardOutput.end(), GetParam().more.begin(), GetParam().more.end());
    const auto written = run(toStandardOutput);
    EXPECT_EQ(written.status, 1);
    EXPECT_NE(written.err.find(GetParam().message), std::string::npos) << written.err;
    EXPECT_EQ(written.out.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertCommandRefuses,
                         ::testing::Values(Refused{"Utf8Invalid", "utf-8", "ab\xFF\xE5\x9B\xBD",
                                                   "not valid UTF-8 at byte offset 2"},
                                           // Found from the text: unclear, or plainly UTF-8
                                           // that goes wrong (a byte lost, the end cut off).
                                           Refused{"AutoUnclear", "", G("国家"),
                                                   "The text's encoding is unclear (GBK or Big5?). "
                                                   "Name it with -e."},
                                           Refused{"AutoValidInNone", "", "\xFF\xFF\xFF",
                                                   "The text's encoding is unclear (it is valid in none"},
                                           Refused{"AutoUtf8WithABadByte", "",
                                                   repeat("简体中文转换测试", 40) + "\xFF" +
                                                       repeat("简体中文转换测试", 40),
                                                   "not valid UTF-8 at byte offset 960"},
                                           Refused{"AutoUtf8CutAtTheEnd", "",
                                                   repeat("简体中文转换测试", 40) + "\xE5\x9B",
                                                   "not valid UTF-8 at byte offset 960"},
                                           Refused{"Utf8Surrogate", "utf-8", "\xED\xA0\x80",
                                                   "not valid UTF-8 at byte offset 0"},
                                           Refused{"Utf8CutAtEnd", "utf-8", "\xE5\x9B\xBD\xE5\x9B",
                                                   "not valid UTF-8 at byte offset 3"},
                                           Refused{"Utf8InvalidPiecesOn", "utf-8",
                                                   std::string(300000, 'a') + "\xC0\xAF",
                                                   "not valid UTF-8 at byte offset 300000"},
                                           Refused{"GbkInvalidPiecesOn", "gbk",
                                                   std::string(300000, 'a') + "\xFF",
                                                   "not valid GBK at byte offset 300000", {"-E", "utf-8"}},
                                           // An overlong é once é's form is known, where the
                                           // one reading runs with no check first (-o FILE).
                                           Refused{"Utf8OverlongOfAKnownForm", "utf-8",
                                                   "\xC3\xA9\xE0\x83\xA9\xE5\x9B\xBD",
                                                   "not valid UTF-8 at byte offset 2"},
                                           Refused{"Utf8OverlongFourBytes", "utf-8",
                                                   "\xE5\x9B\xBD\xF0\x85\x9B\xBD",
                                                   "not valid UTF-8 at byte offset 3"},
                                           Refused{"Utf8PastTheLastCodePoint", "utf-8",
                                                   "a\xF4\x90\x80\x80", "not valid UTF-8 at byte offset 1"},
                                           Refused{"Utf8CutAtAPieceEnd", "utf-8",
                                                   std::string(131071, 'a') + "\xE5\x9B" "a",
                                                   "not valid UTF-8 at byte offset 131071"},
                                           Refused{"Big5TrailA0", "big5", "a\xA4\xA0" "b",
                                                   "not valid Big5 at byte offset 1"},
                                           Refused{"Gb18030Invalid", "gb18030", "\xB9\xFA\x81\x30z",
                                                   "not valid GB18030 at byte offset 2"},
                                           Refused{"Gb18030Invalid80", "gb18030", "a\x80",
                                                   "not valid GB18030 at byte offset 1"},
                                           Refused{"Utf16LoneSurrogate", "utf-16le",
                                                   std::string("a\0\0\xD8" "b\0", 6),
                                                   "not valid UTF-16LE at byte offset 2"},
                                           Refused{"Utf16OddLength", "utf-16be",
                                                   std::string("\0a\0", 3),
                                                   "not valid UTF-16BE at byte offset 2"},
                                           Refused{"Big5Invalid", "big5", "a\xB0",
                                                   "not valid Big5 at byte offset 1"},
                                           Refused{"GbkInvalidForUtf8", "gbk", "ab\xFF",
                                                   "not valid GBK at byte offset 2", {"-E", "utf-8"}},
                                           // Characters the output encoding cannot hold.
                                           Refused{"AnnotationInBig5", "utf-8", "ab国",
                                                   "The character U+56FD (\xE5\x9B\xBD) at byte offset 2 "
                                                   "cannot be written in Big5",
                                                   {"-E", "big5", "-a"}},
                                           Refused{"EmojiInGbk", "utf-8", "\xE5\x9B\xBD\xF0\x9F\x98\x80",
                                                   "The character U+1F600", {"-E", "gbk"}}),
                         [](const auto& info) { return info.param.name; });

// Texts longer than one piece, with characters cut at the pieces' ends, from a file and from a
// pipe (which the converter keeps in a temporary file to read it twice).
TEST_F(ConvertCommand, LongTextsGiveTheWholeTextResult) {
    std::mt19937 random(7);
    const auto& dictionary = test::shippedDictionary();
    std::string gbk;
    while (gbk.size() < (3u << 20) + 1) {
        const unsigned pick = random() % 10;
        gbk += pick < 6   ? dictionary.simplified()[random() % dictionary.size()]
               : pick < 8 ? dictionary.traditional()[random() % dictionary.size()]
                          : std::string(pick == 8 ? "\r\n" : "\xB5\xC4");
    }
    const auto input = write("long.txt", gbk);
    const std::string expected = convertWholeText(dictionary, gbk, Direction::JTF, false);
    EXPECT_EQ(run({input.string(), "-o", path("out.txt").string()}).status, 0);
    EXPECT_TRUE(read(path("out.txt")) == expected);

    const std::string piped = "cat '" + input.string() + "' | '" + TESMADIL_CONVERT_PATH +
                              "' -a > '" + path("piped.txt").string() + "'";
    EXPECT_EQ(std::system(piped.c_str()), 0);
    EXPECT_TRUE(read(path("piped.txt")) == convertWholeText(dictionary, gbk, Direction::JTF, true));

    const auto utf8 = write("long-utf8.txt", gbk::toUtf8(gbk));
    EXPECT_EQ(run({"-e", "utf-8", utf8.string(), "-o", path("out8.txt").string()}).status, 0);
    EXPECT_TRUE(read(path("out8.txt")) == gbk::toUtf8(expected));

    // GBK in, UTF-8 out, and UTF-8 found from the text: characters cut at the pieces' ends too.
    EXPECT_EQ(run({"-e", "gbk", "-E", "utf-8", input.string(), "-o", path("g2u.txt").string()}).status,
              0);
    EXPECT_TRUE(read(path("g2u.txt")) == gbk::toUtf8(expected));
    EXPECT_EQ(run({utf8.string(), "-E", "gbk", "-o", path("u2g.txt").string()}).status, 0);
    EXPECT_TRUE(read(path("u2g.txt")) == expected);
}

// A text is converted in one reading where that gives the same result: GBK byte for byte, and
// UTF-8 or GBK going out as UTF-8. With the built-in table only 碹 (to traditional) and 諮 (to
// simplified) have a form that hangs on the rest of the text (on 镟 and 谘 occurring): met
// before that is known, the text is read again (GBK byte for byte: from the piece it lies in,
// also when that piece begins inside a character cut at the end of the one before; decoded:
// from the start). Through a file, through standard input from a file and through a pipe; to
// a file, and to standard output, which a decoded text reaches only once checked.
TEST_F(ConvertCommand, OneReadingGivesTheWholeTextResult) {
    constexpr std::size_t kPiece = 1 << 17;  // the converter's
    const auto& dictionary = test::shippedDictionary();
    std::string prose;
    while (prose.size() < kPiece + kPiece / 2)
        prose += G("中文里的字，") + "abc\r\n";
    struct Case {
        const char* name;
        Direction direction;
        std::string text;
    };
    const std::string cut(kPiece - 1, 'a');  // the next character is cut by the first piece
    const std::vector<Case> cases = {
        {"hanging, then deciding", Direction::JTF, G("碹") + prose + G("镟")},
        {"deciding, then hanging", Direction::JTF, G("镟") + prose + G("碹")},
        {"hanging alone", Direction::JTF, prose + G("碹")},
        {"hanging cut at the first piece", Direction::JTF, cut + G("碹") + prose + G("镟")},
        {"deciding in the same piece", Direction::JTF, prose + G("碹镟") + prose},
        // 镟 (EF E0) only across two characters (B0 EF, E0 A1): seen by a first reading only.
        {"deciding across characters, then hanging", Direction::JTF,
         prose + G("帮唷") + prose + G("碹")},
        {"to simplified, hanging in a later piece", Direction::FTJ, prose + prose + G("諮谘")},
        {"to simplified, neither", Direction::FTJ, prose + G("諮")},
    };
    for (const Case& c : cases) {
        const auto input = write("in.txt", c.text);
        const std::string to = c.direction == Direction::JTF ? "traditional" : "simplified";
        const std::string expected = convertWholeText(dictionary, c.text, c.direction, false);
        ASSERT_EQ(run({"-e", "gbk", "-t", to, input.string(), "-o", path("out.txt").string()}).status, 0);
        EXPECT_TRUE(read(path("out.txt")) == expected) << c.name << ", from a file";
        const Outcome fromStandardInput = run({"-e", "gbk", "-t", to}, c.text);
        EXPECT_TRUE(fromStandardInput.out == expected) << c.name << ", from standard input";
        const std::string piped = "cat '" + input.string() + "' | '" + TESMADIL_CONVERT_PATH +
                                  "' -e gbk -t " + to + " > '" + path("piped.txt").string() + "'";
        ASSERT_EQ(std::system(piped.c_str()), 0);
        EXPECT_TRUE(read(path("piped.txt")) == expected) << c.name << ", through a pipe";

        const std::string utf8 = gbk::toUtf8(c.text), expected8 = gbk::toUtf8(expected);
        const auto input8 = write("in8.txt", utf8);
        for (const std::vector<std::string>& how :
             {std::vector<std::string>{"-e", "utf-8", input8.string()},
              std::vector<std::string>{input8.string()},
              std::vector<std::string>{"-e", "gbk", "-E", "utf-8", input.string()}}) {
            std::vector<std::string> arguments = how;
            arguments.insert(arguments.end(), {"-t", to, "-o", path("out8.txt").string()});
            ASSERT_EQ(run(arguments).status, 0);
            EXPECT_TRUE(read(path("out8.txt")) == expected8) << c.name << ", " << how.front();
            arguments.resize(arguments.size() - 2);
            EXPECT_TRUE(run(arguments).out == expected8) << c.name << ", " << how.front() << ", out";
        }
    }
}

// Runs a shell command line, with CONVERT standing for the converter; the exit status, or
// 128 + the signal that ended the shell.
int shell(const std::string& line) {
    const std::string command =
        "CONVERT='" + std::string(TESMADIL_CONVERT_PATH) + "'; export CONVERT; " + line;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard input that a program before it has read partway (a header line, here) is converted
// from where it stands, also when it is read twice (its encoding found from the text, UTF-8).
TEST_F(ConvertCommand, StandardInputReadPartwayIsConvertedFromWhereItStands) {
    std::string body;
    while (body.size() < (1u << 18))
        body += "简体中文转换测试，国家。\n";
    const auto input = write("with-header.txt", "header line\n" + body);
    const auto& dictionary = test::shippedDictionary();
    const std::string expected =
        gbk::toUtf8(convertWholeText(dictionary, gbk::fromUtf8(body), Direction::JTF, false));
    for (const std::string options : {"", "-e utf-8", "-e utf-8 -E utf-8", "-E gbk"}) {
        const std::string out = path("rest.txt").string(), err = path("rest-err.txt").string();
        EXPECT_EQ(shell("{ read header; \"$CONVERT\" " + options + "; } <'" + input.string() +
                        "' >'" + out + "' 2>'" + err + "'"),
                  0)
            << options << ": " << read(err);
        const std::string got = read(out);
        const std::string want = options == "-E gbk" ? gbk::fromUtf8(expected) : expected;
        EXPECT_TRUE(got == want) << options << ": " << got.size() << " bytes, starting "
                                 << got.substr(0, 20);
    }
}

// Closed or full standard streams are errors, named as such; no file the program opens may
// stand in for a closed standard output.
// A pipe that must be read twice is kept for the second reading only up to a limit the user
// sets: endless input stops with a message instead of filling the disk. GBK byte for byte is
// read once and keeps nothing.
TEST_F(ConvertCommand, PipesAreKeptOnlyUpToTheSpoolLimit) {
    const std::string err = path("pipe-err").string(), out = path("pipe-out").string();
    EXPECT_EQ(shell("head -c 3000000 /dev/zero | \"$CONVERT\" -e utf-8 --spool-limit=1M >'" + out +
                    "' 2>'" + err + "'"),
              1);
    EXPECT_NE(read(err).find("longer than the 1 MiB that may be kept"), std::string::npos) << read(err);
    EXPECT_EQ(read(out), "") << "nothing written";
    EXPECT_EQ(shell("head -c 900000 /dev/zero | \"$CONVERT\" -e utf-8 --spool-limit=1M >'" + out + "'"), 0);
    EXPECT_EQ(read(out).size(), 900000u);
    EXPECT_EQ(shell("head -c 3000000 /dev/zero | \"$CONVERT\" -e gbk --spool-limit=1K >'" + out + "'"), 0);
    EXPECT_EQ(read(out).size(), 3000000u);
    // 0: no limit.
    EXPECT_EQ(shell("head -c 3000000 /dev/zero | \"$CONVERT\" -e utf-8 --spool-limit=0 >'" + out +
                    "' 2>'" + err + "'"),
              0)
        << read(err);
    EXPECT_EQ(read(out).size(), 3000000u);
    EXPECT_EQ(run({"--spool-limit=lots"}).status, 2);
}

TEST_F(ConvertCommand, StandardStreamsThatCannotBeWrittenAreErrors) {
    const std::string err = path("err").string();
    EXPECT_EQ(shell("printf x | \"$CONVERT\" >&- 2>'" + err + "'"), 1);
    EXPECT_NE(read(err).find("Cannot write to standard output. Bad file descriptor"),
              std::string::npos)
        << read(err);
    EXPECT_EQ(shell("head -c 1200000 /dev/zero | tr '\\0' x | \"$CONVERT\" >&- 2>'" + err + "'"),
              1);
    EXPECT_NE(read(err).find("Cannot write to standard output"), std::string::npos) << read(err);
    EXPECT_EQ(shell("printf x | \"$CONVERT\" >/dev/full 2>'" + err + "'"), 1);
    EXPECT_NE(read(err).find("Cannot write to standard output. No space left on device"),
              std::string::npos)
        << read(err);
    EXPECT_EQ(shell("\"$CONVERT\" <&- 2>'" + err + "'"), 1);
    EXPECT_NE(read(err).find("Cannot read standard input. Bad file descriptor"),
              std::string::npos)
        << read(err);
    EXPECT_EQ(shell("\"$CONVERT\" --help >/dev/full 2>/dev/null"), 1);
    EXPECT_EQ(shell("\"$CONVERT\" --version >/dev/full 2>/dev/null"), 1);
}

// An output that is not a regular file is written to, never replaced by one.
TEST_F(ConvertCommand, OutputThatIsNotARegularFileIsWrittenTo) {
    const auto input = write("in.txt", G("这是国家的简体中文转换测试。"));
    EXPECT_EQ(run({input.string(), "-o", "/dev/null"}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // Through /dev/stdout the text reaches standard output; the name stays what it was.
    const auto outcome = run({input.string(), "-o", "/dev/stdout"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, G("這是國家的簡體中文轉換測試。"));
    EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));

    const auto fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(shell("cat '" + fifo.string() + "' > '" + path("from-fifo").string() +
                    "' & \"$CONVERT\" '" + input.string() + "' -o '" + fifo.string() +
                    "'; status=$?; wait; exit $status"),
              0);
    EXPECT_EQ(read(path("from-fifo")), G("這是國家的簡體中文轉換測試。"));
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A dangling link gets its target created, and stays a link.
    std::filesystem::create_symlink("made.txt", path("dangling"));
    EXPECT_EQ(run({input.string(), "-o", path("dangling").string()}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(path("dangling")));
    EXPECT_EQ(read(path("made.txt")), G("這是國家的簡體中文轉換測試。"));
}

// A large conversion stopped by a signal, or past a file size limit, leaves no partial file;
// the old output stays as it was.
TEST_F(ConvertCommand, InterruptedOutputLeavesNothingBehind) {
    std::string big;
    while (big.size() < (16u << 20))
        big += G("国家与人民，简体中文转换测试。\r\n");
    const auto input = write("big.txt", big);
    const auto target = write("out.txt", "old output");
    const auto hidden = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            count += entry.path().filename().string().rfind(".tesmadil-", 0) == 0;
        return count;
    };
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::vector<std::string> arguments = {TESMADIL_CONVERT_PATH, "-a", input.string(), "-o",
                                              target.string()};
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // Once the temporary file exists the output is being written.
        bool seen = false;
        for (int i = 0; i < 200000 && !seen; ++i) {
            seen = hidden() > 0;
            if (!seen) ::usleep(50);
        }
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!seen) GTEST_SKIP() << "the conversion ended before it could be interrupted";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(hidden(), 0) << "signal " << signal;
        EXPECT_EQ(read(target), "old output");
    }

    const std::string err = path("err").string();
    EXPECT_EQ(shell("ulimit -f 64; \"$CONVERT\" '" + input.string() + "' -o '" + target.string() +
                    "' 2>'" + err + "'"),
              1);
    EXPECT_NE(read(err).find("Cannot write file \"" + target.string() + "\". File too large"),
              std::string::npos)
        << read(err);
    EXPECT_EQ(hidden(), 0);
    EXPECT_EQ(read(target), "old output");
}

// The file size limit is where writing fails: a file of exactly that size is written, one byte
// more is refused as too large.
TEST_F(ConvertCommand, OutputOfExactlyTheFileSizeLimitIsWritten) {
    // Set in bytes (the shells' ulimit -f counts blocks of 512 or of 1024 bytes).
    constexpr std::size_t kLimit = 64 * 1024;
    const std::string err = path("err").string();
    for (const std::size_t size : {kLimit, kLimit + 1}) {
        const auto input = write("in.txt", std::string(size, 'a'));
        const auto target = path("out.txt");
        std::filesystem::remove(target);
        const int status = shell("prlimit --fsize=" + std::to_string(kLimit) + " \"$CONVERT\" -e gbk '" +
                                 input.string() + "' -o '" + target.string() + "' 2>'" + err + "'");
        if (size == kLimit) {
            EXPECT_EQ(status, 0) << read(err);
            EXPECT_EQ(read(target).size(), kLimit);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(read(err).find("File too large"), std::string::npos) << read(err);
            EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
}

// A real text that no one here wrote (Debian's fortunes-zh, UTF-8 Chinese poems), made into each
// encoding by the system's converter: each gives the same converted text.
TEST_F(ConvertCommand, RealTextGivesTheSameResultInEveryEncoding) {
    const std::filesystem::path poems = "/usr/share/games/fortunes/tang300";
    if (!std::filesystem::exists(poems)) GTEST_SKIP() << "fortunes-zh is not installed";
    const std::string text = read(poems);
    const auto source = write("poems.txt", text);
    ASSERT_EQ(run({source.string(), "-o", path("expected.txt").string()}).status, 0);
    const std::string expected = read(path("expected.txt"));
    ASSERT_NE(expected, text);
    struct Form {
        const char* iconvName;
        const char* option;
        const char* prefix;  // a byte-order mark written before the text
    };
    for (const Form& form : {Form{"UTF-16LE", "auto", "\xFF\xFE"}, Form{"UTF-16BE", "utf-16be", ""},
                             Form{"GB18030", "gb18030", ""}, Form{"UTF-8", "utf-8", "\xEF\xBB\xBF"}}) {
        const auto encoded = path(std::string("poems-") + form.iconvName);
        write(encoded.filename().string(), form.prefix);
        ASSERT_EQ(shell("iconv -f UTF-8 -t " + std::string(form.iconvName) + " '" + source.string() +
                        "' >> '" + encoded.string() + "'"),
                  0);
        const auto outcome = run({"-e", form.option, encoded.string(), "-E", "utf-8"});
        EXPECT_EQ(outcome.status, 0) << form.iconvName << ": " << outcome.err;
        const std::string bom = *form.prefix ? "\xEF\xBB\xBF" : "";
        EXPECT_TRUE(outcome.out == bom + expected) << form.iconvName;
    }
}

// Many files at once, into a folder or over themselves: each converted as one would be, a file
// that fails is named and the others go on, and the status says that one failed.
TEST_F(ConvertCommand, ManyFilesIntoAFolderOrInPlace) {
    std::filesystem::create_directory(path("out"));
    // Each long enough for its encoding to be found.
    const auto gbk = write("gbk.txt", G("国家的简体中文"));
    const auto utf8 = write("utf8.txt", "简体中文\n");
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back(write("more-" + std::to_string(i) + ".txt", "万里长城" + std::to_string(i)).string());

    std::vector<std::string> arguments = {"--output-dir", path("out").string(), gbk.string(),
                                          path("missing.txt").string(), utf8.string()};
    arguments.insert(arguments.end(), names.begin(), names.end());
    auto outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("Cannot open file \"" + path("missing.txt").string() + "\""),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(read(path("out/gbk.txt")), G("國家的簡體中文"));
    EXPECT_EQ(read(path("out/utf8.txt")), "簡體中文\n");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read(path("out/more-" + std::to_string(i) + ".txt")), "萬裏長城" + std::to_string(i));
    EXPECT_EQ(read(gbk), G("国家的简体中文")) << "the inputs stay";

    outcome = run({"-a", "--in-place", gbk.string(), utf8.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read(gbk), G("国(國) 家的简(簡) 体(體) 中文"));
    EXPECT_EQ(read(utf8), "简(簡) 体(體) 中文\n");

    EXPECT_EQ(run({"-D", path("out").string(), gbk.string(), path("./gbk.txt").string()}).status, 2)
        << "two files to one place";
    EXPECT_EQ(run({"--in-place", "-"}).status, 2);
    // Into the folder the file is in: not silently over itself, as cp refuses a file onto itself.
    const auto same = run({"-D", dir_.string(), gbk.string()});
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("are the same file"), std::string::npos) << same.err;
    EXPECT_EQ(read(gbk), G("国(國) 家的简(簡) 体(體) 中文"));
    // A text not valid in its encoding is named by its file, among many.
    const auto bad = write("bad.txt", std::string("a\0\0\xD8", 4));
    const auto invalid = run({"-e", "utf-16le", "-D", path("out").string(), gbk.string(), bad.string()});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_NE(invalid.err.find(bad.string() + ": The text is not valid UTF-16LE at byte offset 2"),
              std::string::npos)
        << invalid.err;
    EXPECT_EQ(run({"--in-place", "-o", "x", gbk.string()}).status, 2);
}

// A missing output folder is made, as the output file itself would be; one whose folder is
// missing too is refused once, before any file, not once for each.
TEST_F(ConvertCommand, MissingOutputFolderIsMadeOrRefusedOnce) {
    const auto a = write("a.txt", "简体中文\n"), b = write("b.txt", "国家\n");
    Outcome outcome = run({"-D", path("new").string(), a.string(), b.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read(path("new/a.txt")), "簡體中文\n");
    EXPECT_EQ(read(path("new/b.txt")), "國家\n");

    outcome = run({"-D", path("none/new").string(), a.string(), b.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "tesmadil-convert: Cannot create folder \"" + path("none/new").string() +
                               "\". No such file or directory\n");
    EXPECT_FALSE(fs::exists(path("none")));

    outcome = run({"-D", a.string(), b.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "tesmadil-convert: Cannot create folder \"" + a.string() +
                               "\". Not a directory\n");
    EXPECT_EQ(read(a), "简体中文\n");
}

// On a really full disk every way of saving fails with the system's reason and leaves the old
// file as it was, byte for byte, under all its names, with no temporary file beside it.
TEST_F(ConvertCommand, FullDiskLeavesTheOldFileWhole) {
    test::SmallFileSystem disk;
    if (const auto why = disk.mount(1 << 20)) GTEST_SKIP() << "no small file system to fill: " << *why;
    std::string old;
    while (old.size() < 40000) old += G("简体中文转换测试，国家。\r\n");
    const fs::path file = disk.root() / "old.txt", other = disk.root() / "other name.txt",
                   folder = disk.root() / "out";
    struct Case {
        const char* name;
        bool secondName;
        std::vector<std::string> arguments;  // annotated, so the new text needs more room
    };
    const std::vector<Case> cases = {
        {"renamed over it, -o", false, {"-ae", "gbk", file, "-o", file}},
        {"renamed over it, -i", false, {"-ae", "gbk", "-i", file}},
        {"written over in place, -o", true, {"-ae", "gbk", file, "-o", file}},
        {"written over in place, -i", true, {"-ae", "gbk", "-i", file}},
        {"a new file, -D", false, {"-ae", "gbk", "-D", folder, file}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary).write(old.data(), static_cast<std::streamsize>(old.size()));
        if (c.secondName) fs::create_hard_link(file, other);
        fs::create_directory(folder);
        disk.fill();
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
        EXPECT_TRUE(read(file) == old) << "the old text is gone";
        if (c.secondName) {
            EXPECT_EQ(fs::hard_link_count(file), 2u);
            EXPECT_TRUE(read(other) == old) << "the other name's text is gone";
        }
        EXPECT_TRUE(fs::is_empty(folder)) << "nothing is left in the output folder";
        disk.empty();
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(disk.root())) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (c.secondName ? std::vector<std::string>{"old.txt", "other name.txt", "out"}
                                      : std::vector<std::string>{"old.txt", "out"}));
        fs::remove(other);
    }
    // A device that is full: written to directly, and the failure reported.
    const Outcome full = run({"-e", "gbk", "-o", "/dev/full"}, old);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
}

// Files that are not Chinese, met in a folder of a user's files: those in an encoding read here
// come out byte for byte (also in place), the others are refused by what they look like with
// nothing written, and a run over only such files fails.
TEST_F(ConvertCommand, TextsThatAreNotChineseAreNeverRewritten) {
    const std::string russian = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80\n";
    const Outcome piped = run({"-E", "utf-8"}, russian);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, russian);

    const std::string french = "Les syst\xC3\xA8mes de fichiers \xC2\xAB" "ext4\xC2\xBB sont pris en charge.\n";
    const std::string korean = "16\xC1\xF8\xBC\xF6 \xC0\xCE\xC4\xDA\xB5\xF9 \xB9\xE6\xBD\xC4\xC0\xD4\xB4\xCF\xB4\xD9\n";
    const std::string latin1 = "Die Gr\xF6\xDF" "en\xE4nderung des Kastens k\xF6nnen Sie sp\xE4ter \xE4ndern.\n";
    const auto frenchFile = write("fr.1", french);
    const auto koreanFile = write("ko.txt", korean);
    const auto latin1File = write("de.txt", latin1);
    const Outcome inPlace = run({"--in-place", frenchFile.string()});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_EQ(read(frenchFile), french);

    const Outcome refused = run({"--in-place", koreanFile.string(), latin1File.string()});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("looks like Korean text in EUC-KR, which is not converted"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("looks like text in an 8-bit encoding"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("not valid GBK"), std::string::npos) << refused.err;
    EXPECT_EQ(read(koreanFile), korean);
    EXPECT_EQ(read(latin1File), latin1);
}

TEST_F(ConvertCommand, HelpAndVersion) {
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tesmadil-convert"), std::string::npos);
    const auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tesmadil-convert 1.03\n");
}

}  // namespace
}  // namespace tesmadil
