// A text converted by words in pieces of any size, in each encoding, as it is whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/encoding/TextCodec.h"
#include "core/words/UncertainText.h"
#include "core/words/WordStream.h"

namespace tesmadil::words {
namespace {

// Builds each test input by encoding one character at a time, so the bytes of a case come from the
// same codec the stream decodes with.
std::string encode(TextEncoding encoding, std::u32string_view text) {
    std::string out;
    for (char32_t c : text) encodeChar(encoding, c, out);
    return out;
}

// Feeds the bytes to a fresh stream in pieces of `piece` bytes and sets the last flag on the piece
// that reaches the end. For example, 10 bytes in pieces of 4 are sent as 4, 4 and 2 bytes, with
// the flag set only on the third.
std::string run(TextEncoding in, TextEncoding out, std::string_view bytes, std::size_t piece) {
    WordStream stream(WordConverter::shared(Direction::JTF, false), in, out);
    std::string result;
    // The `at == 0` test makes empty input still take one call, which carries the last flag.
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += piece) {
        // `std::min` keeps `substr` from starting past the end when `bytes` is empty.
        const std::string_view p = bytes.substr(std::min(at, bytes.size()), piece);
        stream.convert(p, at + piece >= bytes.size(), result);
        // Stops right after the last piece, so `at` is never advanced past the end and tested
        // again.
        if (at + piece >= bytes.size()) break;
    }
    return result;
}

struct Case {
    TextEncoding in, out;
};

class WordStreamPieces : public ::testing::TestWithParam<Case> {};

TEST_P(WordStreamPieces, AnyPiecesGiveTheWholeTextsResult) {
    const std::u32string text = U"我们需要重新制作这个节目，因此系统会自动更新。\n头发很长，只有一只猫";
    const std::u32string expected = U"我們需要重新製作這個節目，因此系統會自動更新。\n頭髮很長，只有一隻貓";
    const std::string bytes = encode(GetParam().in, text);
    // The expected output opens with the output encoding's byte order mark only when that encoding
    // is UTF-16. For every other output the mark is dropped here.
    std::string want(byteOrderMark(GetParam().out));
    if (GetParam().out != TextEncoding::Utf16Le && GetParam().out != TextEncoding::Utf16Be) want.clear();
    want += encode(GetParam().out, expected);
    // Pieces of 1, 2 and 5 bytes cut multi-byte characters and words at different points. The
    // whole size is the single-call case every cut must equal.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, bytes.size()})
        EXPECT_EQ(run(GetParam().in, GetParam().out, bytes, piece), want) << "pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(Encodings, WordStreamPieces, ::testing::Values(
    Case{TextEncoding::Utf8, TextEncoding::Utf8}, Case{TextEncoding::Gbk, TextEncoding::Gbk},
    Case{TextEncoding::Gb18030, TextEncoding::Utf8}, Case{TextEncoding::Utf16Le, TextEncoding::Utf16Be},
    Case{TextEncoding::Utf8, TextEncoding::Big5}, Case{TextEncoding::Utf16Be, TextEncoding::Gb18030}));

// The 3-byte UTF-8 mark is fed in pieces of 2, so it arrives split across calls and must still
// come out unchanged.
TEST(WordStream, AMarkedUtf8TextKeepsItsMark) {
    EXPECT_EQ(run(TextEncoding::Utf8, TextEncoding::Utf8, "\xEF\xBB\xBF系统", 2),
              "\xEF\xBB\xBF系統");
}

TEST(WordStream, RefusesATextNotValidInItsEncoding) {
    WordStream stream(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                      TextEncoding::Utf8);
    std::string out;
    try {
        stream.convert("系统\xFF", true, out);
        FAIL() << "no error";
    } catch (const EncodingError& e) {
        // 系统 is 2 characters of 3 bytes each in UTF-8, so the bad byte 0xFF sits at offset 6, and
        // the error reports that byte offset.
        EXPECT_EQ(e.offset(), 6u);
    }
}

TEST(WordStream, RefusesACharacterTheOutputCannotHold) {
    WordStream stream(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                      TextEncoding::Big5);
    std::string out;
    // The emoji is valid UTF-8 but has no form in Big5, so the failure comes from encoding the
    // output, not from decoding the input.
    EXPECT_THROW(stream.convert("😀", true, out), Error);
}

// A run of Han characters longer than any piece held is converted as it comes, and the same.
TEST(WordStream, AnEndlessRunOfHanCharactersIsHeldOnlyInPart) {
    std::u32string text, expected;
    // 6000 copies of 4 characters give 24000 Han characters with nothing between them to end a
    // run, 72000 bytes in UTF-8.
    for (int i = 0; i < 6000; ++i) {
        text += U"系统头发";
        expected += U"系統頭髮";
    }
    WordStream stream(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                      TextEncoding::Utf8);
    const std::string bytes = encode(TextEncoding::Utf8, text);
    std::string out;
    std::size_t most = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 3000) {
        const std::size_t before = out.size();
        stream.convert(std::string_view(bytes).substr(at, 3000), false, out);
        // Input fed so far minus output written is what the stream holds back. Both forms are 3
        // bytes a character here, so the difference counts bytes held. The last piece is skipped,
        // since the stream may hold it until the final call.
        most = std::max(most, bytes.size() - at > 3000 ? at + 3000 - out.size() : 0);
        (void)before;
    }
    // An empty piece with the last flag flushes whatever is still held.
    stream.convert("", true, out);
    EXPECT_EQ(out, encode(TextEncoding::Utf8, expected));
    // What is held back stays within the longest run's bytes.
    EXPECT_LE(most, 3 * WordStream::kLongestRun + 3000);
}

// UTF-8 to UTF-8 the stream writes the bytes of a run itself; each case must give the bytes of
// the characters the converter writes, wherever the forms are longer or shorter than the
// words, past the longest run held and beyond the basic plane.
struct Direct {
    // The name is used only to label the case and build its test name.
    const char* name;
    Direction direction;
    // User words whose forms are longer or shorter than the words they replace, so output lengths
    // differ from input lengths.
    std::vector<std::pair<std::u32string, std::u32string>> userWords;
    std::u32string unit;
    // The number of times `unit` is repeated, chosen to make the run longer than the longest run
    // held.
    int times;
};

class WordStreamUtf8 : public ::testing::TestWithParam<Direct> {};

TEST_P(WordStreamUtf8, WritesTheBytesOfTheCharactersConverted) {
    WordOptions options;
    options.direction = GetParam().direction;
    options.userWords = GetParam().userWords;
    const WordConverter converter(options);
    std::u32string text;
    for (int i = 0; i < GetParam().times; ++i) text += GetParam().unit;
    std::u32string characters;
    // Converting the whole text at once gives the characters the streamed bytes must match.
    converter.convert(text, characters);
    const std::string bytes = encode(TextEncoding::Utf8, text);
    // Pieces of 7 never line up with the 3-byte characters (or the 4-byte 𠀀), so most pieces end
    // inside a character.
    for (std::size_t piece : {std::size_t{7}, bytes.size()}) {
        WordStream stream(converter, TextEncoding::Utf8, TextEncoding::Utf8);
        std::string out;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            stream.convert(std::string_view(bytes).substr(at, piece), at + piece >= bytes.size(), out);
        EXPECT_EQ(out, encode(TextEncoding::Utf8, characters)) << GetParam().name << ", pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WordStreamUtf8, ::testing::Values(
    Direct{"words and characters", Direction::JTF, {}, U"系统头发只有一只猫𠀀乾隆", 3000},
    Direct{"forms longer than their words", Direction::JTF,
           {{U"头发", U"頭髮頭髮頭髮頭髮頭髮頭髮頭髮頭髮頭髮頭髮頭髮頭髮"}},
           U"头发很很很很很很很很很很很很很很很很很很很很很很很很，", 2000},
    Direct{"forms shorter than their words", Direction::JTF, {{U"系统头发", U"系"}}, U"系统头发", 5000},
    Direct{"to simplified", Direction::FTJ, {}, U"乾隆瞭解頭髮係統", 3000}),
    [](const auto& info) {
        std::string name;
        // Test parameter names may hold only letters, digits and underscores, so every other byte
        // of the name becomes `_`.
        for (const char* c = info.param.name; *c != 0; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The characters no word decided, in a run longer than the longest held, are placed where the
// text has them, in pieces of any size.
TEST(WordStream, PlacesUncertainCharactersOfALongRun) {
    const WordConverter& converter = WordConverter::shared(Direction::JTF, false);
    std::u32string text;
    // 7000 copies of 系统向 form one run of 21000 Han characters. The converter reports 向 as
    // uncertain often enough to pass the 1000 check.
    for (int i = 0; i < 7000; ++i) text += U"系统向";
    std::vector<std::size_t> expected;
    std::u32string ignored;
    // The converter reports each uncertain character's offset in characters of the whole text.
    // These are the places the stream must reproduce.
    converter.convert(text, ignored, [&](const UncertainChar& u) { expected.push_back(u.offset); });
    ASSERT_GT(expected.size(), 1000u);
    const std::string bytes = encode(TextEncoding::Utf8, text);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, bytes.size()}) {
        WordStream stream(converter, TextEncoding::Utf8, TextEncoding::Utf8);
        std::vector<WordStream::Place> places;
        stream.onUncertain([&](const WordStream::Place& p) { places.push_back(p); });
        std::string out;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            stream.convert(std::string_view(bytes).substr(at, piece), at + piece >= bytes.size(), out);
        ASSERT_EQ(places.size(), expected.size()) << "pieces of " << piece;
        for (std::size_t k = 0; k < places.size(); ++k) {
            // Every character here is 3 bytes in UTF-8, so a stream byte offset is 3 times the
            // character offset. The column is that character offset plus one. The text has no
            // newline, so the line is always 1.
            ASSERT_EQ(places[k].offset, 3 * expected[k]) << "pieces of " << piece << ", place " << k;
            ASSERT_EQ(places[k].column, expected[k] + 1) << "pieces of " << piece << ", place " << k;
            ASSERT_EQ(places[k].line, 1u);
        }
    }
}

// A stream keeps its buffers for the thread's next one; one that outlives the thread's objects
// (of static duration, ended after them at exit) or ends on another thread still ends cleanly.
TEST(WordStreamDeathTest, OneOfStaticDurationEndsCleanlyAtExit) {
    // The threadsafe style runs the death test in a freshly started process, so the static stream
    // is built and ended there alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                WordStream first(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                                 TextEncoding::Utf8);
                std::string out;
                first.convert("系统头发", true, out);
            }
            static WordStream kept(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                                   TextEncoding::Utf8);
            std::string out;
            kept.convert("系统头发", true, out);
            std::exit(out == "系統頭髮" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WordStream, EndsOnAnotherThread) {
    auto stream = std::make_unique<WordStream>(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                                               TextEncoding::Utf8);
    std::string out;
    stream->convert("系统", false, out);
    // Conversion goes on and the stream is destroyed on a thread other than the one that made it.
    // A second stream is then built on that thread, after the first one has ended.
    std::thread([&] {
        stream->convert("头发", true, out);
        stream.reset();
        WordStream next(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8, TextEncoding::Utf8);
        next.convert("头发", true, out);
    }).join();
    // The expected output covers both calls of the first stream and then the second stream's
    // output.
    EXPECT_EQ(out, "系統頭髮頭髮");
}

}  // namespace
}  // namespace tesmadil::words
