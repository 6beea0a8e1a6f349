/*
 * Checks `EncodingDetector` against a table of texts, each with the encoding name it must give or
 * part of the message its refusal must carry. Each text is fed whole, then again in eight rounds
 * of pieces, and every way of feeding must give exactly the same answer. The table covers byte
 * order marks, Chinese in UTF-8, GBK, GB18030, Big5 and unmarked UTF-16, and texts in other
 * languages, encodings or binary forms that must be refused by what they look like rather than
 * read as GBK. It also covers texts that go bad partway, whose refusal names the byte offset. A
 * last test checks that an unclear text ranks its likely encodings best first.
 */
#include "core/encoding/EncodingDetector.h"

#include <gtest/gtest.h>

#include <random>

#include "support/Gbk.h"
#include "support/Utf16.h"

namespace tesmadil {
namespace {

using test::G;

// Joins `times` copies of `text`; zero or a negative count gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Builds a string from byte values written as numbers, each narrowed to a `char`, so tables of
// bytes above 0x7F can be listed without escapes.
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

// One row of the table; when `expected` is set, `message` is not looked at, and `marked` is
// compared only then.
struct Detection {
    // Also the test's name through the instantiation's name generator, so it holds only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    std::optional<TextEncoding> expected;  // nothing: refused
    std::string message = {};              // inside the refusal
    // What `marked()` must report after a successful detection: true only for the rows whose text
    // opens with a byte order mark.
    bool marked = false;
    // Prints just the name, so a failure does not dump a text that can run to 200000 bytes.
    friend void PrintTo(const Detection& d, std::ostream* os) { *os << d.name; }
};

// The result, or the refusal's message.
std::string outcome(EncodingDetector& detector) {
    // `encoding()` throws an `Error` on refusal; the "refused: " prefix keeps a message apart from
    // an encoding name, so one string comparison checks either kind of answer.
    try {
        return std::string(encodingName(detector.encoding()));
    } catch (const Error& error) {
        return std::string("refused: ") + error.what();
    }
}

class Detects : public ::testing::TestWithParam<Detection> {};

TEST_P(Detects, TheEncodingOrARefusal) {
    const Detection& d = GetParam();
    // The reference answer: the whole text in one call, marked as the last piece.
    EncodingDetector whole;
    whole.feed(d.text, true);
    const std::string result = outcome(whole);
    if (d.expected) {
        EXPECT_EQ(result, encodingName(*d.expected));
        EXPECT_EQ(whole.marked(), d.marked);
    } else {
        // A refusal is matched by prefix and by the fragment in `message`, not by the whole text
        // of the message.
        EXPECT_NE(result.find("refused: "), std::string::npos) << result;
        EXPECT_NE(result.find(d.message), std::string::npos) << result;
    }
    // In pieces cut anywhere, the same answer; a last piece that is empty too.
    std::mt19937 random(7);
    // The fixed seed makes the piece sizes the same on every run, so a failing round can be
    // repeated. Round 0 feeds one byte at a time; later rounds take 1 to 9 bytes a piece.
    for (int round = 0; round < 8; ++round) {
        EncodingDetector pieces;
        std::size_t at = 0;
        // Stops as soon as the detector reports it wants no more, so the comparison below also
        // covers a detector that decides before seeing the whole text.
        while (at < d.text.size() && pieces.wantsMore()) {
            const std::size_t n = round == 0 ? 1 : 1 + random() % 9;
            // Only odd rounds mark the piece that reaches the end as last; even rounds leave the
            // end to the empty feed below. `substr` clamps a piece that runs past the end.
            const bool last = round % 2 == 1 && at + n >= d.text.size();
            pieces.feed(std::string_view(d.text).substr(at, n), last);
            at += n;
        }
        // In odd rounds this comes after a piece already marked last, so an extra empty last piece
        // must not change the answer.
        pieces.feed("", true);
        EXPECT_EQ(outcome(pieces), result) << "round " << round;
    }
}

// Twelve characters of three bytes each in UTF-8, 36 bytes in all; the byte offsets expected below
// count whole copies of it.
const std::string kUtf8Sentence = "这是简体中文的转换测试。";

// The offsets in the refusals count the good bytes before the bad one: 30 × 36 = 1080, both for a
// bad byte and for a sequence cut at the end, and 3000 × 36 = 108000. For the GBK sentence, at two
// bytes a character and 24 bytes a copy, 6000 × 24 = 144000 and 1500 × 24 = 36000.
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
        // Other languages in an encoding read here: found, and a conversion changes nothing.
        Detection{"RussianUtf8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80\n",
                  TextEncoding::Utf8},
        Detection{"GermanUtf8", "Gr\xC3\xB6\xC3\x9F" "en\xC3\xA4nderung \xC2\xBBKasten\xC2\xAB\n", TextEncoding::Utf8},
        // Texts this program does not read: refused by what they look like, never as GBK.
        Detection{"GermanLatin1",
                  "Die Gr\xF6\xDF" "en\xE4nderung des Kastens k\xF6nnen Sie sp\xE4ter \xE4ndern.\n",
                  std::nullopt, "looks like text in an 8-bit encoding"},
        Detection{"RussianWindows1251",
                  "\xD4\xE0\xE9\xEB \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED, \xEF\xF0\xEE\xE2\xE5\xF0\xFC\xF2\xE5 "
                  "\xEF\xF3\xF2\xFC \xE8 \xEF\xEE\xE2\xF2\xEE\xF0\xE8\xF2\xE5\n",
                  std::nullopt, "looks like text in an 8-bit encoding"},
        Detection{"KoreanEucKr",
                  "16\xC1\xF8\xBC\xF6 \xC0\xCE\xC4\xDA\xB5\xF9 \xB9\xE6\xBD\xC4\xC0\xD4\xB4\xCF\xB4\xD9\n",
                  std::nullopt, "looks like Korean text in EUC-KR"},
        Detection{"JapaneseUtf8",
                  "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81"
                  "\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82\n",
                  std::nullopt, "looks like Japanese text,"},
        Detection{"JapaneseShiftJis",
                  "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
                  "B\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n",
                  std::nullopt, "looks like Japanese text in Shift_JIS"},
        Detection{"JapaneseEucJp",
                  "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xAC\xB8\xAB\xA4\xC4\xA4\xAB\xA4\xEA\xA4\xDE\xA4\xBB\xA4"
                  "\xF3\xA1\xA3\xA4\xE2\xA4\xA6\xB0\xEC\xC5\xD9\xA4\xAA\xBB\xEE\xA4\xB7\xA4\xAF\xA4\xC0\xA4\xB5"
                  "\xA4\xA4\xA1\xA3\n",
                  std::nullopt, "looks like Japanese text in EUC-JP"},
        // Short texts of other languages, a phrase each: refused or read as they are, never as
        // GBK or UTF-16 (so that converting them changes nothing).
        Detection{"HawaiianUtf8WithOkina", "Aupuni M\xC5\x8D\xCA\xBB\xC4\xAB Hui ", TextEncoding::Utf8},
        Detection{"AzerbaijaniUtf8WithSchwa", "\xC5\x9E\xC9\x99hzad\xC9\x99 Edvard A", TextEncoding::Utf8},
        Detection{"HebrewUtf8AmongAscii", "\xD7\xA9\xD7\x99\xD7\x9E\xD7\x95\xD7\xA9 '%s --help'",
                  TextEncoding::Utf8},
        Detection{"JapaneseUtf8WithTwoKana",
                  "\xE7\x8F\xBE\xE5\x9C\xA8\xE3\x81\xAEpg_control\xE3\x81\xAE\xE5\x80\xA4:",
                  std::nullopt, "looks like Japanese text,"},
        Detection{"JapaneseShiftJisWithOneKana", "\x8E\x9E\x8A\xD4\x91\xD2\x82\xBF (%2.2f/%ld/",
                  std::nullopt, "looks like Japanese text in Shift_JIS"},
        Detection{"RussianWindows1251Word", "\xC2\xCD\xC8\xCC\xC0\xCD\xC8\xC5: \xF0\xE0\xE1\xEE\xF2\xE0",
                  std::nullopt, "looks like text in an 8-bit encoding"},
        Detection{"RussianKoi8Word", "%P: \xD0\xD2\xC5\xC4\xD5\xD0\xD2\xC5\xD6\xC4\xC5\xCE", std::nullopt,
                  "looks like text in an 8-bit encoding"},
        Detection{"RussianIso8859_5WithCapitals",
                  "\xBF\xDE\xDA\xD0\xD7\xD0\xE2\xEC \xD2\xD5\xE0\xE1\xD8\xEE ", std::nullopt,
                  "looks like text in an 8-bit encoding"},
        Detection{"SerbianWindows1251", "\xCC\xE5\xEC\xEE\xF0\xE8\xBC\xE0 \xBC\xE5 \xE8\xF1\xF2\xF0",
                  std::nullopt, "looks like text in an 8-bit encoding"},
        Detection{"CzechWindows1250AsUtf16", "Sd\xEDlen\xED u\x9Eivatel", std::nullopt,
                  "looks like text in an 8-bit encoding"},
        Detection{"SlovakLatin2AsUtf16", "\xC8i m\xE1 dial\xF3g v\xFD" "b", std::nullopt,
                  "looks like text in an 8-bit encoding"},
        Detection{"SpanishLatin1AccentAtAWordStart",
                  "Este programa se distribuye con la esperanza de que sea \xFAtil", std::nullopt,
                  "looks like text in an 8-bit encoding"},
        Detection{"KoreanEucKrNames",
                  "\xC5\xA9\xB8\xAE\xBF\xC3\xBE\xEE \xB9\xD7 \xC7\xC7\xC1\xF8\xBE\xEE (\xC6\xF7\xB8\xA3"
                  "\xC5\xF5\xB0\xA5",
                  std::nullopt, "looks like Korean text in EUC-KR"},
        Detection{"ArchiveHeaderAsUtf16", "!<arch>\n" + std::string(60, ' ') + repeat(std::string("\0\0\x0e\xc8", 4), 40),
                  std::nullopt, "looks like binary data"},
        // ... and the Chinese texts that look most like them still found.
        Detection{"Utf16LeWithLettersAndOneByteBeyondAscii", test::utf16le(u"水上琵琶声，主人"), TextEncoding::Utf16Le},
        Detection{"Utf16BeWithLettersAndASpace", test::utf16be(u"始在内核映像的偏"), TextEncoding::Utf16Be},
        Detection{"Big5InTheKanaRows", big5({0xAA, 0xA9, 0xA5, 0xD1, 0xA4, 0xA4, 0xA4, 0xE5}), TextEncoding::Big5},
        Detection{"Big5WithALetterTrail", big5({0xA9, 0x4D, ' ', '-', 's', 0xA1, 0x43}), TextEncoding::Big5},
        Detection{"GbkBesideAsciiWords", G("前") + ", \nlogi", std::nullopt, "unclear"},
        Detection{"Iso2022Jp", "\x1B$B%U%!%$%k$,8+$D$+$j$^$;$s!#\x1B(B\n", std::nullopt,
                  "looks like text in an ISO-2022 encoding"},
        Detection{"Hz", "~{UbJG<rLeVPND5DW*;;2bJT!#~}\n", std::nullopt, "looks like Chinese text in HZ"},
        // A program's first bytes are valid UTF-16 with no mark, and no text.
        Detection{"ProgramStart",
                  std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\x01\0\0\0\x30\x6A\0\0\0\0\0\0", 32) +
                      std::string(64, '\0') + "\x40\0\x38\0\x0D\0\x40\0\x1F\0\x1E\0",
                  std::nullopt, "looks like binary data"},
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
                  "The text is not valid GBK at byte offset 144000"},
        // Plainly GBK for its first kilobytes, yet a four-byte code within the sample makes it
        // GB18030.
        Detection{"Gb18030FourByteLateInTheSample",
                  repeat(G("这是简体中文的转换测试。"), 1500) + "\x81\x30\x81\x30" + repeat(G("测试。"), 10),
                  TextEncoding::Gb18030},
        Detection{"GbkBadLateInTheSample", repeat(G("这是简体中文的转换测试。"), 1500) + "\xFF", std::nullopt,
                  "The text is not valid GBK at byte offset 36000"}),
    [](const auto& info) { return info.param.name; });

// Four bytes of the Big5 sentence, two characters, are too few to decide, so `detectEncoding` must
// throw `UnclearEncodingError`; any other exception escapes and fails the test.
TEST(EncodingDetector, UnclearTextNamesTheLikelyEncodingsBestFirst) {
    try {
        detectEncoding(kBig5Sentence.substr(0, 4));
        FAIL() << "two Big5 characters decided";
    } catch (const UnclearEncodingError& error) {
        // Asserted first, so that reading index 0 below never reaches past an empty list.
        ASSERT_GE(error.likely().size(), 2u);
        EXPECT_EQ(error.likely()[0], TextEncoding::Big5);
    }
}

}  // namespace
}  // namespace tesmadil
