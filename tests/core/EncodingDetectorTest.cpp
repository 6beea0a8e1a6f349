/*
 * Checks encoding detection over a table of texts, each with the expected encoding or the message
 * its refusal must contain. Every text is fed whole and then in pieces cut at random sizes, and
 * each way must give the same answer, refusals included. outcome turns either a result or a thrown
 * Error into one string, so both cases compare alike. marked() is checked against each row's
 * marked flag.
 */
#include "core/encoding/EncodingDetector.h"

#include <gtest/gtest.h>

#include <random>

#include "support/Gbk.h"
#include "support/Utf16.h"

namespace tesmadil {
namespace {

using test::G;

// Joins copies of a text to put a bad byte at a known offset: 30 copies of the 36-byte UTF-8
// sentence end at 1080.
std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Casts each value to a char, so bytes above 0x7F can be listed as numbers.
std::string big5(std::initializer_list<unsigned> bytes) {
    std::string text;
    for (const unsigned b : bytes)
        text += static_cast<char>(b);
    return text;
}

// 這是繁體中文的轉換測試。 in Big5.
const std::string kBig5Sentence = big5({0xB3, 0x6F, 0xAC, 0x4F, 0xC1, 0x63, 0xC5, 0xE9, 0xA4, 0xA4,
                                        0xA4, 0xE5, 0xAA, 0xBA, 0xC2, 0xE0, 0xB4, 0xAB, 0xB4, 0xFA,
                                        0xB8, 0xD5, 0xA1, 0x43});

// A row: an empty expected means the text must be refused with message inside the refusal. message
// and marked have defaults, so rows may leave them out.
struct Detection {
    const char* name;
    std::string text;
    std::optional<TextEncoding> expected;  // nothing: refused
    std::string message = {};              // inside the refusal
    bool marked = false;
    friend void PrintTo(const Detection& d, std::ostream* os) { *os << d.name; }
};

// The result, or the refusal's message.
std::string outcome(EncodingDetector& detector) {
    // A refusal is thrown as an Error, and its what() text is kept after the "refused: " prefix.
    try {
        return std::string(encodingName(detector.encoding()));
    } catch (const Error& error) {
        return std::string("refused: ") + error.what();
    }
}

class Detects : public ::testing::TestWithParam<Detection> {};

TEST_P(Detects, TheEncodingOrARefusal) {
    const Detection& d = GetParam();
    EncodingDetector whole;
    // true marks this as the last piece, so the detector must decide on these bytes alone.
    whole.feed(d.text, true);
    const std::string result = outcome(whole);
    if (d.expected) {
        EXPECT_EQ(result, encodingName(*d.expected));
        EXPECT_EQ(whole.marked(), d.marked);
    } else {
        EXPECT_NE(result.find("refused: "), std::string::npos) << result;
        EXPECT_NE(result.find(d.message), std::string::npos) << result;
    }
    // In pieces cut anywhere, the same answer; a last piece that is empty too.
    std::mt19937 random(7);
    // Seed 7 keeps the cuts the same on every run. Round 0 feeds one byte at a time, and the other
    // rounds feed 1 to 9 bytes.
    for (int round = 0; round < 8; ++round) {
        EncodingDetector pieces;
        std::size_t at = 0;
        // Feeding stops once the detector wants no more, so it may decide before seeing the whole
        // text.
        while (at < d.text.size() && pieces.wantsMore()) {
            const std::size_t n = round == 0 ? 1 : 1 + random() % 9;
            // Only odd rounds mark the piece that reaches the end as last; even rounds leave that
            // to the empty piece after the loop.
            const bool last = round % 2 == 1 && at + n >= d.text.size();
            pieces.feed(std::string_view(d.text).substr(at, n), last);
            at += n;
        }
        pieces.feed("", true);
        EXPECT_EQ(outcome(pieces), result) << "round " << round;
    }
}

// 12 characters of 3 bytes each make 36 bytes, the unit of the offsets below.
const std::string kUtf8Sentence = "这是简体中文的转换测试。";

// Rows are named by the lambda at the end. An empty or plain ASCII text comes out as GBK, and 6000
// copies of the 24-byte GBK sentence put the bad byte at 144000.
INSTANTIATE_TEST_SUITE_P(
    Table, Detects,
    ::testing::Values(
        Detection{"Empty", "", TextEncoding::Gbk},
        Detection{"AsciiIsGbk", "plain ASCII text\r\n", TextEncoding::Gbk},
        Detection{"MarkUtf8", "\xEF\xBB\xBF" "a", TextEncoding::Utf8, "", true},
        Detection{"MarkUtf16Le", "\xFF\xFE" + test::utf16le(u"国"), TextEncoding::Utf16Le, "", true},
        Detection{"MarkUtf16Be", "\xFE\xFF" + test::utf16be(u"国"), TextEncoding::Utf16Be, "", true},
        Detection{"MarkGb18030", "\x84\x31\x95\x33\xB9\xFA", TextEncoding::Gb18030, "", true},
        Detection{"MarkPromisesWhatTheBytesAreNot", "\xEF\xBB\xBF\xFF", std::nullopt,
                  "not valid UTF-8 at byte offset 3"},
        Detection{"Utf8", kUtf8Sentence, TextEncoding::Utf8},
        Detection{"Utf8OfTwoCharacters", "国家", TextEncoding::Utf8},
        Detection{"Gbk", G("这是简体中文的转换测试。"), TextEncoding::Gbk},
        // Its UTF-8 reading is Greek and modifier letters.
        Detection{"GbkThatIsValidUtf8", G("为什么"), TextEncoding::Gbk},
        Detection{"Big5", kBig5Sentence, TextEncoding::Big5},
        Detection{"Gb18030FourByte", G("这是简体中文的转换测试") + "\x81\x30\x81\x30", TextEncoding::Gb18030},
        Detection{"Utf16LeWithNoMark", test::utf16le(u"这是简体中文的转换测试。"), TextEncoding::Utf16Le},
        Detection{"Utf16BeWithNoMark", test::utf16be(u"這是繁體中文的轉換測試。"), TextEncoding::Utf16Be},
        Detection{"Utf16AsciiWithNoMark", test::utf16le(u"plain ASCII"), TextEncoding::Utf16Le},
        // Past 64 KB of ASCII, the first bytes that tell the encodings apart still decide.
        Detection{"Utf8AfterLongAscii", std::string(200000, 'a') + kUtf8Sentence, TextEncoding::Utf8},
        Detection{"GbkAfterLongAscii", std::string(200000, 'a') + G("这是简体中文的转换测试。"),
                  TextEncoding::Gbk},
        // Refused: too short to tell, or no encoding holds the bytes.
        Detection{"TwoGbkCharacters", G("国家"), std::nullopt,
                  "The text's encoding is unclear (GBK or Big5?)"},
        Detection{"ValidInNone", "\xFF\xFF\xFF", std::nullopt, "valid in none of"},
        Detection{"Zeros", std::string(1000, '\0'), std::nullopt, "looks like binary data"},
        // Plainly one encoding that goes wrong on the way: named, with where.
        Detection{"Utf8WithABadByte", repeat(kUtf8Sentence, 30) + "\xFF" + repeat(kUtf8Sentence, 30),
                  std::nullopt, "The text is not valid UTF-8 at byte offset 1080"},
        Detection{"Utf8CutAtTheEnd", repeat(kUtf8Sentence, 30) + "\xE8\xBF", std::nullopt,
                  "The text is not valid UTF-8 at byte offset 1080"},
        // The winner is checked to the end, past what was scored.
        Detection{"Utf8BadFarOn", repeat(kUtf8Sentence, 3000) + "\xFF", std::nullopt,
                  "The text is not valid UTF-8 at byte offset 108000"},
        Detection{"GbkBadFarOn", repeat(G("这是简体中文的转换测试。"), 6000) + "\xFF", std::nullopt,
                  "The text is not valid GBK at byte offset 144000"}),
    [](const auto& info) { return info.param.name; });

TEST(EncodingDetector, UnclearTextNamesTheLikelyEncodingsBestFirst) {
    try {
        // Four bytes of the Big5 sentence, two characters, too short to decide.
        detectEncoding(kBig5Sentence.substr(0, 4));
        FAIL() << "two Big5 characters decided";
    } catch (const UnclearEncodingError& error) {
        ASSERT_GE(error.likely().size(), 2u);
        EXPECT_EQ(error.likely()[0], TextEncoding::Big5);
    }
}

}  // namespace
}  // namespace tesmadil
