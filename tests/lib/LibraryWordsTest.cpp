// The library's conversion by words: the table's rule stays the default; by words, its results
// and uncertain characters are the converter's (tesmadil-convert --phrases) on the same text.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/words/UncertainText.h"
#include "support/ConverterCommand.h"
#include "support/VariantErrors.h"
#include "tesmadil/tesmadil.h"

namespace tesmadil::test {
namespace {

using tesmadil::Encoding;
using tesmadil::Options;
using tesmadil::Region;
using tesmadil::Target;

// One gold case: the text, its target, region and annotate setting, and the exact bytes expected.
// regionWords is the last data member, so cases that give only six values leave it off.
struct WordCall {
    const char* name;
    Target target;
    Region region;
    bool annotate;
    std::string input, output;
    friend void PrintTo(const WordCall& c, std::ostream* os) { *os << c.name; }
    // Defaults to false so the earlier cases need not name it. Only the cases ending in true turn
    // on the region's own vocabulary.
    bool regionWords = false;
};

class LibraryWords : public ::testing::TestWithParam<WordCall> {};

// Each case is checked through two entry points: a Converter built once, and the one-call
// toTraditional/toSimplified. Both must give the same bytes for the same options.
TEST_P(LibraryWords, EachWordInItsForm) {
    const WordCall& c = GetParam();
    // phrases is always on here because region and regionWords are refused without it (see
    // WordsSettingsGoWithPhrases).
    const Options options =
        Options().phrases(true).region(c.region).annotate(c.annotate).regionWords(c.regionWords);
    EXPECT_EQ(tesmadil::Converter(c.target, options).convert(c.input), c.output);
    const std::string once = c.target == Target::Traditional ? tesmadil::toTraditional(c.input, options)
                                                             : tesmadil::toSimplified(c.input, options);
    EXPECT_EQ(once, c.output);
}

// Cases such as "Hair" show one character taking two forms by its word: 发 becomes 髮 in 头发 but 發 in
// 发展. Annotated output pairs each changed character with its result in parentheses and a trailing
// space. So the Taiwan word 鼠标 → 滑鼠 reads "鼠(滑) 标(鼠) ", character by character.
INSTANTIATE_TEST_SUITE_P(
    Gold, LibraryWords,
    ::testing::Values(
        WordCall{"Hair", Target::Traditional, Region::Standard, false, "他的头发，经济发展", "他的頭髮，經濟發展"},
        WordCall{"Cut", Target::Traditional, Region::Standard, false, "因此系统需要重新制作",
                 "因此系統需要重新製作"},
        WordCall{"Inside", Target::Traditional, Region::Standard, false, "里面和公里", "裏面和公里"},
        WordCall{"Taiwan", Target::Traditional, Region::Taiwan, false, "因为里面", "因為裡面"},
        WordCall{"Standard", Target::Traditional, Region::Standard, false, "因为群众说", "因爲羣衆說"},
        WordCall{"HongKong", Target::Traditional, Region::HongKong, false, "台湾群众说", "台灣羣眾説"},
        WordCall{"Back", Target::Simplified, Region::Standard, false, "我瞭解乾隆", "我了解乾隆"},
        WordCall{"Annotated", Target::Traditional, Region::Standard, true, "头发", "头(頭) 发(髮) "},
        WordCall{"TaiwansWords", Target::Traditional, Region::Taiwan, false, "软件的鼠标和打印机", "軟體的滑鼠和印表機", true},
        WordCall{"TaiwansWordsAnnotated", Target::Traditional, Region::Taiwan, true, "鼠标", "鼠(滑) 标(鼠) ", true},
        WordCall{"FromTaiwansWords", Target::Simplified, Region::Taiwan, false, "軟體的滑鼠和印表機", "软件的鼠标和打印机", true},
        WordCall{"HongKongsWords", Target::Traditional, Region::HongKong, false, "甲胄与软件", "甲胄與軟件", true}));

// Without phrases, the table's rule, byte for byte as before.
TEST(LibraryWordsOption, TheTableStaysTheDefault) {
    // A default-built Options has phrases off, the Standard region, regionWords off and UTF-8.
    EXPECT_FALSE(Options().phrases());
    EXPECT_EQ(Options().region(), Region::Standard);
    EXPECT_FALSE(Options().regionWords());
    EXPECT_EQ(Options().encoding(), Encoding::Utf8);
    // By the table each character has one form whatever its neighbours, so 发 gives 發 and 系 gives
    // 係. With phrases, 头发 and 系统 are read as words and give 頭髮系統.
    EXPECT_EQ(tesmadil::toTraditional("头发系统"), "頭發係統");
    EXPECT_EQ(tesmadil::toTraditional("头发系统", Options().phrases(true)), "頭髮系統");
}

TEST(LibraryWordsOption, TheUsersWordsWin) {
    // The user's pairs come before the built-in words. 头发 is written as the given 頭发, not as 頭髮.
    const Options options = Options().phrases(true).words({{"鼠标", "滑鼠"}, {"头发", "頭发"}});
    EXPECT_EQ(tesmadil::toTraditional("鼠标和头发", options), "滑鼠和頭发");
    // To simplified the same pairs are read the other way.
    EXPECT_EQ(tesmadil::toSimplified("滑鼠", options), "鼠标");
    // Both pairs are kept as given.
    EXPECT_EQ(options.words().size(), 2u);
    // Each list is refused when the Converter is built, with invalid_argument. The lists are: an
    // empty replacement, a plain ASCII key, and a replacement that is not valid UTF-8.
    for (const std::vector<tesmadil::Word>& bad :
         {std::vector<tesmadil::Word>{{"鼠标", ""}}, {{"mouse", "滑鼠"}}, {{"鼠标", "\xFF"}}}) {
        EXPECT_THROW(tesmadil::Converter(Target::Traditional, Options().phrases(true).words(bad)),
                     std::invalid_argument);
    }
}

// A region or words without phrases would be dropped unseen: refused, as the converter's
// --region and --words without --phrases are (and --region-words without --region).
TEST(LibraryWordsOption, WordsSettingsGoWithPhrases) {
    // Five settings, each lacking phrases, or, for regionWords, lacking a non-standard region. The
    // cases are phrases(true).regionWords(true) and region(Taiwan).regionWords(true). All three
    // entry points must throw, the one-call function even on empty text.
    for (const Options& options : {Options().region(Region::Taiwan), Options().words({{"鼠标", "滑鼠"}}),
                                   Options().regionWords(true), Options().phrases(true).regionWords(true),
                                   Options().region(Region::Taiwan).regionWords(true)}) {
        EXPECT_THROW(tesmadil::Converter(Target::Traditional, options), std::invalid_argument);
        EXPECT_THROW(tesmadil::StreamConverter(Target::Traditional, options), std::invalid_argument);
        EXPECT_THROW(tesmadil::toSimplified("", options), std::invalid_argument);
    }
}

// A copy of Options is independent of its source. Although Options is one pointer in size, setting
// b's region and regionWords leaves a unchanged.
TEST(LibraryWordsOption, OptionsAreValuesOfTheirOwn) {
    Options a = Options().phrases(true).region(Region::Taiwan).words({{"鼠标", "滑鼠"}});
    Options b = a;
    b.region(Region::HongKong).regionWords(true);
    EXPECT_EQ(a.region(), Region::Taiwan);
    EXPECT_FALSE(a.regionWords());
    EXPECT_TRUE(b.regionWords());
    // The moved-from b reads as defaults and still takes setters.
    Options c = std::move(b);
    EXPECT_EQ(c.region(), Region::HongKong);
    EXPECT_EQ(b.region(), Region::Standard);  // left with the defaults, still usable
    b.annotate(true);
    EXPECT_TRUE(b.annotate());
    // The converter keeps its own copy of the options. Turning phrases off in a afterwards changes
    // nothing, and 鼠标 still becomes 滑鼠 from a's user words.
    const tesmadil::Converter converter(Target::Traditional, a);
    a.phrases(false);
    EXPECT_TRUE(converter.options().phrases());
    EXPECT_EQ(converter.convert("鼠标"), "滑鼠");
}

// A character the text's encoding cannot hold is named at its own first byte, as the table's
// rule names it, whether the text comes whole or in pieces.
struct UnwritableCall {
    // A Big5 text, and the byte offset where the first character whose simplified form Big5 cannot
    // encode begins.
    const char* name;
    std::string big5;
    std::uint64_t offset;
    friend void PrintTo(const UnwritableCall& c, std::ostream* os) { *os << c.name; }
};

class LibraryWordsCannotWrite : public ::testing::TestWithParam<UnwritableCall> {};

// The offset must be the same by the table and by words, and a failed convert must leave out as
// "before".
TEST_P(LibraryWordsCannotWrite, NamesTheCharactersOwnOffset) {
    const UnwritableCall& c = GetParam();
    for (const bool phrases : {false, true}) {
        const Options options = Options().phrases(phrases).encoding(Encoding::Big5);
        std::string out = "before";
        try {
            tesmadil::Converter(Target::Simplified, options).convert(c.big5, out);
            ADD_FAILURE() << "converted";
        } catch (const tesmadil::ConversionError& error) {
            EXPECT_EQ(error.offset(), c.offset) << (phrases ? "by words" : "by the table");
            EXPECT_NE(std::string(error.what()).find("at byte offset " + std::to_string(c.offset) + " "),
                      std::string::npos) << error.what();
        }
        EXPECT_EQ(out, "before");
    }
    // By words in pieces of three bytes.
    tesmadil::StreamConverter stream(Target::Simplified, Options().phrases(true).encoding(Encoding::Big5));
    // Collects the streamed output, though the stream is expected to throw before finishing.
    std::string out;
    try {
        // Reading 0 scans every piece and reading 1 converts them, both with the same three-byte
        // cuts. The cuts split two-byte characters, so the offset must count from the whole text's
        // start. For example, "\xA4\xA4\xA4\xE5\xB0\xEA" is cut into "\xA4\xA4\xA4" and
        // "\xE5\xB0\xEA", and 國 is reported at 4, not 1.
        for (int reading = 0; reading < 2; ++reading) {
            for (std::size_t at = 0; at < c.big5.size(); at += 3) {
                const std::string_view piece = std::string_view(c.big5).substr(at, 3);
                // The piece reaching the end is the last one. For a four-byte text, at = 3 gives 6
                // ≥ 4, so the second piece is last.
                const bool last = at + 3 >= c.big5.size();
                if (reading == 0) {
                    stream.scan(piece, last);
                } else {
                    stream.convert(piece, last, out);
                }
            }
        }
        // Reached only if every scan and convert succeeded.
        ADD_FAILURE() << "converted";
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_EQ(error.offset(), c.offset) << "in pieces";
    }
}

// Worked offsets: in "SecondRun", 中 takes bytes 0–1 and 'a' byte 2, so 國 starts at 3. In "Far",
// 3000 ASCII bytes plus 中 put 國 at 3002.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryWordsCannotWrite,
    ::testing::Values(UnwritableCall{"First", "\xB0\xEA\xAE\x61", 0},                 // 國家
                      UnwritableCall{"AfterAscii", "a\xB0\xEA", 1},                      // a國
                      UnwritableCall{"SecondRun", "\xA4\xA4" "a\xB0\xEA", 3},              // 中a國
                      UnwritableCall{"InARun", "\xA4\xA4\xA4\xE5\xB0\xEA", 4},         // 中文國
                      UnwritableCall{"Far", std::string(3000, 'a') + "\xA4\xA4\xB0\xEA", 3002}));

// By words, 发 standing alone is uncertain and is reported, but the 发 in 头发 is decided by its word
// and is not. The offset 2 counts the bytes of "ab".
TEST(LibraryWordsOption, UncertainCharactersByByteOffset) {
    const tesmadil::Converter converter(Target::Traditional, Options().phrases(true));
    std::string out;
    std::vector<tesmadil::Uncertain> uncertain;
    converter.convert("ab发\n头发", out, uncertain);
    EXPECT_EQ(out, "ab發\n頭髮");
    ASSERT_EQ(uncertain.size(), 1u);
    EXPECT_EQ(uncertain[0].offset, 2u);
    EXPECT_EQ(uncertain[0].character, "发");
    EXPECT_EQ(uncertain[0].chosen, "發");
    EXPECT_EQ(uncertain[0].others, std::vector<std::string>{"髮"});
    // In GBK the offset counts GBK's bytes; a text not valid leaves both as they were.
    const tesmadil::Converter gbk(Target::Traditional, Options().phrases(true).encoding(Encoding::Gbk));
    // Both buffers are emptied so the GBK results are counted on their own.
    out.clear();
    uncertain.clear();
    // Each 发 is two GBK bytes and is followed by a space, so the second one starts at 2 + 1 = 3.
    gbk.convert("\xB7\xA2 \xB7\xA2", out, uncertain);  // 发 发
    ASSERT_EQ(uncertain.size(), 2u);
    EXPECT_EQ(uncertain[0].offset, 0u);
    EXPECT_EQ(uncertain[1].offset, 3u);
    EXPECT_THROW(gbk.convert("\xB7\xA2\x81", out, uncertain), tesmadil::ConversionError);
    EXPECT_EQ(uncertain.size(), 2u);
    // By the table's rule no character is decided by words.
    EXPECT_THROW(tesmadil::Converter(Target::Traditional).convert("发", out, uncertain), std::logic_error);
}

// By words the failures and marks follow the table's rule. A character Big5 cannot hold is named,
// a UTF-8 sequence cut short fails, and empty UTF-16LE output gets only its mark unless
// mark(false) is set.
TEST(LibraryWordsOption, ErrorsAsTheTablesAre) {
    const Options big5 = Options().phrases(true).encoding(Encoding::Big5);
    try {
        tesmadil::toSimplified("a\xB0\xEA", big5);  // 國, which Big5 cannot write as 国
        FAIL();
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot be written in Big5"), std::string::npos) << error.what();
    }
    // "\xE5\xA4" begins a three-byte UTF-8 sequence but ends after two bytes.
    EXPECT_THROW(tesmadil::toTraditional("\xE5\xA4", Options().phrases(true)), tesmadil::ConversionError);
    EXPECT_EQ(tesmadil::toTraditional("", Options().phrases(true).encoding(Encoding::Utf16Le)),
              std::string("\xFF\xFE", 2));
    EXPECT_EQ(tesmadil::toTraditional("", Options().phrases(true).encoding(Encoding::Utf16Le).mark(false)), "");
}

// Real text (Debian's Chinese manual pages), cut at seeded places, converted by the library
// (whole, and as a stream in random pieces) and by the converter, in several encodings and
// settings: the same bytes, and the same uncertain characters.
class LibraryWordsAgainstTheConverter : public ConverterCommandTest {};

// Each round compares the library's bytes and uncertain-character report with the command's stdout
// and stderr on the same text.
TEST_F(LibraryWordsAgainstTheConverter, SameResultsOnRealText) {
    // Loaded once for all rounds; at least 101 page pairs are needed for the slices to vary.
    static const auto pairs = manualPairs();
    ASSERT_GT(pairs.size(), 100u) << "install manpages-zh (scripts/install-deps.sh)";
    // A fixed seed, so the pages, slices and cuts repeat on every run.
    std::mt19937 random(20261217);
    struct Setting {
        Target target;
        Region region;
        bool annotate;
        Encoding encoding;
        const char* name;  // for -e
        bool regionWords = false;
    };
    const Setting settings[] = {{Target::Traditional, Region::Standard, false, Encoding::Utf8, "utf-8"},
                                {Target::Traditional, Region::Taiwan, false, Encoding::Gb18030, "gb18030"},
                                {Target::Traditional, Region::HongKong, true, Encoding::Utf16Le, "utf-16le"},
                                {Target::Simplified, Region::Standard, false, Encoding::Utf8, "utf-8"},
                                {Target::Simplified, Region::Taiwan, true, Encoding::Utf16Be, "utf-16be"},
                                {Target::Traditional, Region::Taiwan, false, Encoding::Utf8, "utf-8", true},
                                {Target::Simplified, Region::Taiwan, false, Encoding::Gb18030, "gb18030", true},
                                {Target::Traditional, Region::HongKong, true, Encoding::Utf8, "utf-8", true}};
    // 32 rounds cycle through the eight settings, so each setting runs four times on different
    // slices.
    for (int round = 0; round < 32; ++round) {
        const Setting& s = settings[static_cast<std::size_t>(round) % std::size(settings)];
        const ManualPair& pair = pairs[random() % pairs.size()];
        // The source side is the opposite of the target: converting to traditional reads the
        // simplified page.
        const std::u32string& page = s.target == Target::Traditional ? pair.simplified : pair.traditional;
        const std::size_t from = random() % page.size();
        // Up to 2000–7999 characters; substr stops at the page's end, so slices that start late
        // are shorter.
        const std::u32string slice = page.substr(from, 2000 + random() % 6000);
        const auto text = encodeText(slice, s.encoding == Encoding::Utf8      ? TextEncoding::Utf8
                                            : s.encoding == Encoding::Gb18030 ? TextEncoding::Gb18030
                                            : s.encoding == Encoding::Utf16Le ? TextEncoding::Utf16Le
                                                                              : TextEncoding::Utf16Be);
        // The slice must be encodable in the round's encoding before either side sees it.
        ASSERT_TRUE(text);
        // These arguments mirror the library options below: phrases, the uncertainty report, the
        // encoding name and the target, then the optional region, -a and --region-words.
        std::vector<std::string> arguments{"--phrases", "--report-uncertain", "-e", s.name,
                                           s.target == Target::Traditional ? "-ttraditional" : "-tsimplified"};
        if (s.region != Region::Standard) arguments.push_back(s.region == Region::Taiwan ? "--region=tw" : "--region=hk");
        if (s.annotate) arguments.push_back("-a");
        if (s.regionWords) arguments.push_back("--region-words");
        const Outcome command = run(arguments, *text);
        // Only a successful run's output and report are compared.
        ASSERT_EQ(command.status, 0) << command.err;

        const Options options =
            Options().phrases(true).region(s.region).annotate(s.annotate).encoding(s.encoding).regionWords(s.regionWords);
        const tesmadil::Converter converter(s.target, options);
        std::string out;
        std::vector<tesmadil::Uncertain> uncertain;
        // The whole text in one call, collecting uncertain characters alongside the output.
        converter.convert(*text, out, uncertain);
        ASSERT_EQ(out, command.out) << pair.name << " from " << from;

        // The converter's lines, from the library's offsets: line and column in characters.
        std::string lines;
        // The whole text must decode; the per-character positions below are measured on decoded
        // prefixes.
        const auto decoded = decodeText(*text, s.encoding == Encoding::Utf8      ? TextEncoding::Utf8
                                               : s.encoding == Encoding::Gb18030 ? TextEncoding::Gb18030
                                               : s.encoding == Encoding::Utf16Le ? TextEncoding::Utf16Le
                                                                                 : TextEncoding::Utf16Be);
        ASSERT_TRUE(decoded);
        for (const tesmadil::Uncertain& u : uncertain) {
            const auto before = decodeText(std::string_view(*text).substr(0, u.offset),
                                           s.encoding == Encoding::Utf8      ? TextEncoding::Utf8
                                           : s.encoding == Encoding::Gb18030 ? TextEncoding::Gb18030
                                           : s.encoding == Encoding::Utf16Le ? TextEncoding::Utf16Le
                                                                             : TextEncoding::Utf16Be);
            ASSERT_TRUE(before);
            const std::size_t lineStart = before->rfind(U'\n');
            const std::size_t line = 1 + std::count(before->begin(), before->end(), U'\n');
            const std::size_t column = 1 + before->size() - (lineStart == std::u32string::npos ? 0 : lineStart + 1);
            // One report line per uncertain character, in the library's order, written as
            // "-:line:column: char -> chosen (also others)". The joined lines must equal the
            // command's stderr exactly.
            lines += "-:" + std::to_string(line) + ":" + std::to_string(column) + ": " + u.character + " -> " +
                     u.chosen + " (also";
            for (const std::string& other : u.others) lines += " " + other;
            lines += ")\n";
        }
        EXPECT_EQ(lines, command.err) << pair.name << " from " << from;

        // As a stream, in pieces cut anywhere, differently in each reading.
        tesmadil::StreamConverter stream(s.target, options);
        // Piece sizes of 1–700 bytes are drawn afresh on each call, so the scan and the convert
        // cut the text differently and may split multibyte characters.
        const auto pieces = [&](const auto& each) {
            for (std::size_t at = 0; at < text->size();) {
                const std::size_t n = std::min<std::size_t>(text->size() - at, 1 + random() % 700);
                each(std::string_view(*text).substr(at, n), at + n == text->size());
                at += n;
            }
        };
        pieces([&](std::string_view piece, bool last) { stream.scan(piece, last); });
        std::string streamed;
        pieces([&](std::string_view piece, bool last) { stream.convert(piece, last, streamed); });
        // The streamed result must match the command's output byte for byte, whatever the cuts.
        EXPECT_EQ(streamed, command.out) << pair.name << " from " << from;
    }
}

}  // namespace
}  // namespace tesmadil::test
