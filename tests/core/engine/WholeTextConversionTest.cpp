#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "core/engine/BytePresence.h"
#include "core/engine/CharExpansion.h"
#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "core/engine/SameLengthUtf8.h"
#include "core/engine/TextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "support/Gbk.h"
#include "support/Sanitizer.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

using test::G;

// Fewer under the sanitizers, where every dictionary's 512 KB table costs far more; the fuzz
// target for the same comparison runs there too.
constexpr int kSmallDictionaryRounds = test::kUnderSanitizer ? 1000 : 4000;

// What either conversion gives: the text, or the failure's message.
std::string outcome(std::string (*convert)(const CharDictionary&, std::string_view, Direction,
                                           bool),
                    const CharDictionary& dictionary, const std::string& text, Direction direction,
                    bool annotate) {
    try {
        return convert(dictionary, text, direction, annotate);
    } catch (const ListIndexError& error) {
        return std::string("failure: ") + error.what();
    }
}

class Randomised : public ::testing::Test {
  protected:
    std::string randomText(const std::vector<std::string>& pieces, std::size_t maxPieces) {
        std::string text;
        for (std::size_t n = random() % (maxPieces + 1); n > 0; --n)
            text += pieces[random() % pieces.size()];
        return text;
    }
    void expectSame(const CharDictionary& dictionary, const std::string& text) {
        for (Direction direction : {Direction::JTF, Direction::FTJ}) {
            for (bool annotate : {false, true}) {
                ASSERT_EQ(outcome(convertWholeText, dictionary, text, direction, annotate),
                          outcome(convertEntryByEntry, dictionary, text, direction, annotate))
                    << "text " << ::testing::PrintToString(text) << ", "
                    << (direction == Direction::JTF ? "JTF" : "FTJ")
                    << (annotate ? " annotated" : "");
            }
        }
    }
    // The converter's way: the text read twice in pieces of a few bytes, GBK byte for byte.
    // (An empty text builds no table at all, so a table too short to use goes unnoticed.)
    void expectSameInPieces(const CharDictionary& dictionary, const std::string& text) {
        if (text.empty()) return;
        for (Direction direction : {Direction::JTF, Direction::FTJ}) {
            for (bool annotate : {false, true}) {
                std::string out;
                try {
                    TwoPassConversion conversion(dictionary, direction, annotate, TextEncoding::Gbk);
                    for (std::size_t pos = 0; pos <= text.size(); pos += 3)
                        conversion.scan(std::string_view(text).substr(pos, 3), pos + 3 > text.size());
                    for (std::size_t pos = 0; pos <= text.size(); pos += 3)
                        conversion.convert(std::string_view(text).substr(pos, 3), pos + 3 > text.size(), out);
                } catch (const ListIndexError& error) {
                    out = std::string("failure: ") + error.what();
                }
                ASSERT_EQ(out, outcome(convertEntryByEntry, dictionary, text, direction, annotate))
                    << "in pieces: text " << ::testing::PrintToString(text);
            }
        }
    }
    std::mt19937 random{1225};
};

// Texts of table characters, their counterparts, ASCII, line breaks, lone lead bytes and
// bytes that straddle characters, with the shipped table.
TEST_F(Randomised, ShippedTableGivesTheEntryByEntryResult) {
    const auto& dictionary = test::shippedDictionary();
    std::vector<std::string> pieces = {"a",    "Z",    "0",    " ",    "(",    "\r\n", "\n",
                                       "\xB0", "\xFE", "\x80", "\xFF", "\xCB", "\xBF", "\xA1"};
    for (std::size_t i = 0; i < dictionary.size(); i += 7) {
        pieces.push_back(dictionary.simplified()[i]);
        pieces.push_back(dictionary.traditional()[i]);
    }
    // The chains and duplicates, often.
    for (const char* utf8 :
         {"碹", "镟", "鏇", "諮", "谘", "咨", "干", "乾", "幹", "里", "尝", "八", "俊"}) {
        for (std::size_t i = 0; i < dictionary.size(); ++i) {
            for (const auto* list : {&dictionary.simplified(), &dictionary.traditional()}) {
                if (gbk::toUtf8((*list)[i]) == utf8) pieces.push_back((*list)[i]);
            }
        }
    }
    for (int round = 0; round < 300; ++round)
        expectSame(dictionary, randomText(pieces, 40));
}

// Small dictionaries of arbitrary entries: several characters, single lead bytes, empty
// strings, replacements that end in a lead byte, duplicates, lists of unequal length.
TEST_F(Randomised, SmallDictionariesGiveTheEntryByEntryResult) {
    const std::vector<std::string> bytes = {"a",    "b",    "(",    "\r",   "\n",
                                            "\xB0", "\xB1", "\xCB", "\xFE", "\x80"};
    int fastPaths = 0;
    for (int round = 0; round < kSmallDictionaryRounds; ++round) {
        std::vector<std::string> simplified, traditional;
        const std::size_t size = random() % 6;
        const std::size_t other = random() % 4 == 0 ? random() % 8 : size;
        const auto entry = [&] { return randomText(bytes, random() % 3 == 0 ? 3 : 2); };
        for (std::size_t i = 0; i < size; ++i)
            simplified.push_back(entry());
        for (std::size_t i = 0; i < other; ++i)
            traditional.push_back(entry());
        const CharDictionary dictionary(simplified, traditional);
        const std::string text = randomText(bytes, 12);
        expectSame(dictionary, text);

        expectSameInPieces(dictionary, text);

        BytePresence presence;
        presence.feed(text);
        try {
            if (CharExpansion::build(dictionary, Direction::JTF, false,
                                     [&](std::string_view x) { return presence.contains(x); })) {
                ++fastPaths;
                // Watching only the strings the table may ask about loses no one pass.
                const auto asked = CharExpansion::askedStrings(dictionary, Direction::JTF, false, 64);
                ASSERT_TRUE(asked);
                BytePresence watched(*asked);
                watched.feed(text);
                EXPECT_TRUE(CharExpansion::build(dictionary, Direction::JTF, false,
                                                 [&](std::string_view x) { return watched.contains(x); }));
            }
        } catch (const ListIndexError&) {
        }
    }
    EXPECT_GT(fastPaths, kSmallDictionaryRounds / 10)
        << "the one-pass path is exercised, not only the fallback";
}

// A text converted in pieces cut anywhere, also inside a two-byte character, gives the same
// bytes as in one piece.
TEST_F(Randomised, PiecesCutAnywhereGiveTheSameResult) {
    const auto& dictionary = test::shippedDictionary();
    std::vector<std::string> pieces = {"a", "\r\n", "\xB0", "\xFE"};
    for (std::size_t i = 0; i < dictionary.size(); i += 11)
        pieces.push_back(dictionary.simplified()[i]);
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomText(pieces, 60);
        BytePresence presence;
        for (std::size_t pos = 0; pos < text.size(); pos += 3)
            presence.feed(std::string_view(text).substr(pos, 3));
        const bool annotate = round % 2 == 1;
        const auto expansion =
            CharExpansion::build(dictionary, Direction::JTF, annotate,
                                 [&](std::string_view x) { return presence.contains(x); });
        ASSERT_TRUE(expansion);
        std::string out, carry;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t cut = std::min(text.size() - pos, std::size_t{1} + random() % 7);
            const std::string piece = carry + text.substr(pos, cut);
            pos += cut;
            const std::size_t taken = expansion->convert(piece, pos == text.size(), out);
            carry = piece.substr(taken);
        }
        EXPECT_EQ(carry, "");
        ASSERT_EQ(out, convertEntryByEntry(dictionary, text, Direction::JTF, annotate))
            << ::testing::PrintToString(text);
    }
}

// Long texts are converted in several streams cut at character starts; runs of lead bytes
// make those cuts hard to place.
TEST_F(Randomised, LongTextsGiveTheEntryByEntryResult) {
    const auto& dictionary = test::shippedDictionary();
    std::vector<std::string> pieces = {"a", "\r\n", "\xB0", "\xB0\xB0\xB0", "\xFE", "\x80"};
    std::vector<std::string> chinese;  // no byte that must end a character: no cut to be found
    for (std::size_t i = 0; i < dictionary.size(); i += 5) {
        pieces.push_back(dictionary.simplified()[i]);
        chinese.push_back(dictionary.simplified()[i]);
    }
    for (int round = 0; round < 12; ++round) {
        std::string text = randomText(round % 4 == 2 ? chinese : pieces, 6000);
        if (round % 3 == 0) text.insert(text.size() / 2, std::string(3001, '\xB0'));
        for (Direction direction : {Direction::JTF, Direction::FTJ}) {
            // Annotated forms outgrow the room first made for them: the buffer grows mid-way.
            const bool annotate = round % 2 == 1;
            ASSERT_EQ(convertWholeText(dictionary, text, direction, annotate),
                      convertEntryByEntry(dictionary, text, direction, annotate))
                << "round " << round;
        }
    }
}

// The walk is chosen per piece from how often its characters switch length: lines of Chinese
// ending in a line break take the branchy walk, one-byte characters at random places the walks
// without that branch. Each kind, with and without a lone lead byte at the end, gives the entry-
// by-entry result in every direction, plain and annotated (forms of other lengths).
struct WalkCase {
    const char* name;
    bool lines;  // else one-byte characters at random places
    bool loneLeadAtEnd;
    bool branchy;  // the walk the text should choose
};

class WalkChoice : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkChoice, EitherWalkGivesTheEntryByEntryResult) {
    const WalkCase& c = GetParam();
    const auto& dictionary = test::shippedDictionary();
    std::mt19937 random(1225);
    std::string text;
    while (text.size() < 24000) {
        if (c.lines) {
            for (std::size_t n = 20 + random() % 40; n > 0; --n)
                text += dictionary.simplified()[random() % dictionary.size()];
            text += random() % 2 ? "\n" : "\xA1\xA3\r\n";
        } else if (random() % 100 < 30) {
            text += static_cast<char>(random() % 2 ? 'a' + random() % 26 : "\r\n\x80\xFF"[random() % 4]);
        } else {
            text += dictionary.simplified()[random() % dictionary.size()];
        }
    }
    if (c.loneLeadAtEnd) text += '\xB0';
    EXPECT_EQ(CharExpansion::branchyWalkSuits(text), c.branchy);
    for (Direction direction : {Direction::JTF, Direction::FTJ}) {
        for (bool annotate : {false, true}) {
            ASSERT_EQ(convertWholeText(dictionary, text, direction, annotate),
                      convertEntryByEntry(dictionary, text, direction, annotate))
                << c.name << (direction == Direction::JTF ? ", JTF" : ", FTJ")
                << (annotate ? ", annotated" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WalkChoice,
    ::testing::Values(WalkCase{"lines", true, false, true}, WalkCase{"lines, lone lead", true, true, true},
                      WalkCase{"scattered", false, false, false},
                      WalkCase{"scattered, lone lead", false, true, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// Forms longer than the inline slots, on every character of a long text: the output buffer
// must grow while the text is converted.
TEST(CharExpansion, LongFormsOnEveryCharacterGrowTheOutput) {
    const CharDictionary dictionary({"a", "b"}, {"0123456789AB", "\xB0\xA1"});
    const std::string text = std::string(5000, 'a') + "b" + std::string(5000, 'a');
    for (bool annotate : {false, true}) {
        EXPECT_EQ(convertWholeText(dictionary, text, Direction::JTF, annotate),
                  convertEntryByEntry(dictionary, text, Direction::JTF, annotate));
    }
}

// A long piece that ends in a run of lead bytes, the last of which belongs to the next piece.
TEST(CharExpansion, LongPieceEndingInLeadBytesLeavesTheLastOne) {
    const auto& dictionary = test::shippedDictionary();
    const std::string text = "a" + std::string(6001, '\xB0') + "\xA1" + dictionary.simplified()[0];
    BytePresence presence;
    presence.feed(text);
    const auto expansion =
        CharExpansion::build(dictionary, Direction::JTF, false,
                             [&](std::string_view x) { return presence.contains(x); });
    ASSERT_TRUE(expansion);
    std::string out;
    const std::string first = text.substr(0, 6002);
    const std::size_t taken = expansion->convert(first, false, out);
    EXPECT_EQ(taken, 6001u) << "the final lead byte waits for its partner";
    expansion->convert(first.substr(taken) + text.substr(6002), true, out);
    EXPECT_EQ(out, convertEntryByEntry(dictionary, text, Direction::JTF, false));
}

// A text that is not GBK is decoded and its presence test asked of its GB18030 spelling
// without writing that out: strings found within a character, across two characters, and a
// one-byte string inside a two-byte character, in pieces cut anywhere.
TEST_F(Randomised, DecodedTextsSeeTheSpellingsPresence) {
    // 埃 becomes 啊, which the second entry turns into 阿 only where the source holds B0 A1:
    // as 啊 itself, or as 鞍 (B0 B0) followed by the ideographic space (A1 A1). 乤 (81 61)
    // holds "a", which the fourth entry turns into "b" once the third has written it.
    const CharDictionary dictionary({G("埃"), G("啊"), G("挨"), "a"}, {G("啊"), G("阿"), "a", "b"});
    const std::vector<std::string> pieces = {G("埃"), G("埃"), G("啊"), G("鞍"), G("　"),
                                             G("鞍　"), G("挨"), G("挨"), G("乤"), "a", "\r\n",
                                             "\xF0\x9F\x98\x80"};
    for (int round = 0; round < 300; ++round) {
        std::string gb18030 = randomText(pieces, 6);
        std::string utf8;
        for (std::size_t i = 0; i < gb18030.size();) {
            const DecodedChar c = decodeChar(TextEncoding::Gb18030, std::string_view(gb18030).substr(i));
            if (c.status != DecodedChar::Ok) {  // the emoji, in UTF-8 already
                utf8 += gb18030.substr(i, 4);
                gb18030.replace(i, 4, gbk::gb18030FromUtf8(gb18030.substr(i, 4)));
                continue;
            }
            encodeChar(TextEncoding::Utf8, c.codePoint, utf8);
            i += c.length;
        }
        for (Direction direction : {Direction::JTF, Direction::FTJ}) {
            for (bool annotate : {false, true}) {
                const std::string expected =
                    gbk::gb18030ToUtf8(convertEntryByEntry(dictionary, gb18030, direction, annotate));
                TwoPassConversion conversion(dictionary, direction, annotate, TextEncoding::Utf8,
                                             TextEncoding::Utf8);
                const std::size_t cut = 1 + random() % 5;
                std::string out;
                for (std::size_t pos = 0; pos <= utf8.size(); pos += cut)
                    conversion.scan(std::string_view(utf8).substr(pos, cut), pos + cut > utf8.size());
                for (std::size_t pos = 0; pos <= utf8.size(); pos += cut)
                    conversion.convert(std::string_view(utf8).substr(pos, cut), pos + cut > utf8.size(), out);
                ASSERT_EQ(out, expected) << ::testing::PrintToString(utf8);
            }
        }
    }
}

// The converter's way with a decoded text: checked first, then read once where that is
// offered, started over when a character that hangs on the rest comes first; or read twice.
// Pieces of the sizes `cut` gives. The result, or the failure's message.
template <class Cut>
std::string convertAsTheConverter(const CharDictionary& dictionary, Direction direction,
                                  TextEncoding input, std::string_view text,
                                  Cut&& cut) {
    const auto feed = [&](std::size_t from, auto&& call) {
        for (std::size_t at = from, n = 0;; at += n) {
            n = std::min(cut(), text.size() - at);
            if (!call(text.substr(at, n), at + n == text.size()) || at + n == text.size())
                return at + n;
        }
    };
    try {
        TwoPassConversion checker(dictionary, direction, false, input, TextEncoding::Utf8);
        feed(0, [&](std::string_view piece, bool last) { return checker.check(piece, last); });
        TwoPassConversion conversion(dictionary, direction, false, checker.inputEncoding(),
                                     TextEncoding::Utf8);
        std::string out, piece;
        std::size_t from = 0;
        bool once = conversion.oneReading();
        if (once) {
            const std::size_t stopped = feed(0, [&](std::string_view in, bool last) {
                piece.clear();
                once = conversion.convertOnce(in, last, piece);
                if (once) out += piece;
                return once;
            });
            if (once) return out;
            from = conversion.restartOffset();
            feed(conversion.rescansFromStart() ? 0 : stopped,
                 [&](std::string_view in, bool last) { return conversion.scan(in, last), true; });
        } else {
            feed(0, [&](std::string_view in, bool last) { return conversion.scan(in, last), true; });
        }
        feed(from, [&](std::string_view in, bool last) { return conversion.convert(in, last, out), true; });
        return out;
    } catch (const Error& error) {
        return std::string("failure: ") + error.what();
    }
}

// Long UTF-8 texts in pieces of up to tens of KB, with everything that takes the walks off
// their quick path (characters of two and four bytes, the characters the one reading stops at,
// bytes that are no character), converted as the converter does, against the rule on their
// GB18030 spelling.
TEST_F(Randomised, LongUtf8TextsInLargePiecesGiveTheRuleResult) {
    const auto& dictionary = test::shippedDictionary();
    std::vector<std::string> words;
    for (std::size_t i = 0; i < dictionary.size(); i += 7) {
        words.push_back(gbk::toUtf8(dictionary.simplified()[i]));
        words.push_back(gbk::toUtf8(dictionary.traditional()[i]));
    }
    const std::vector<std::string> rare = {"\xC3\xA9",          "\xF0\x9F\x98\x80", "\xE7\xA2\xB9" /* 碹 */,
                                           "\xE9\x95\x9F" /* 镟 */, "\xE8\xB0\x98" /* 谘 */,
                                           "\xE8\xAB\xAE" /* 諮 */, "\r\n", "abc"};
    const std::vector<std::string> wrong = {"\xFF", "\xE4\xB8", "\xC0\x80", "\xED\xA0\x80"};
    for (int round = 0; round < 24; ++round) {
        std::string text;
        const std::size_t size = 4000 + random() % 40000;
        const unsigned rareEvery = 50 + random() % 5000;
        while (text.size() < size) {
            const unsigned pick = random() % rareEvery;
            text += pick == 0 ? rare[random() % rare.size()]
                    : pick < 6 ? std::string(1, static_cast<char>('a' + random() % 26))
                               : words[random() % words.size()];
        }
        const bool spoil = round % 3 == 2;
        const std::size_t spoiledAt = random() % text.size();
        if (spoil) text.insert(spoiledAt, wrong[random() % wrong.size()]);
        if (round % 4 == 1) text.insert(0, "\xEF\xBB\xBF");  // a byte-order mark, kept
        const std::string spelling = gbk::gb18030FromUtf8(text);
        for (Direction direction : {Direction::JTF, Direction::FTJ}) {
            std::string expected;
            if (spoil) {
                std::size_t valid = 0;
                while (valid < text.size()) {
                    const DecodedChar c = decodeChar(TextEncoding::Utf8, std::string_view(text).substr(valid));
                    if (c.status != DecodedChar::Ok) break;
                    valid += c.length;
                }
                expected = "failure: The text is not valid UTF-8 at byte offset " + std::to_string(valid);
            } else {
                expected = gbk::gb18030ToUtf8(convertWholeText(dictionary, spelling, direction, false));
            }
            // With the vector blocks where the processor has them, and the character walk
            // alone, as elsewhere.
            for (const bool blocks : {true, false}) {
                allowSameLengthUtf8Blocks(blocks);
                const std::size_t most = 2000 + random() % 30000;
                const std::string got =
                    convertAsTheConverter(dictionary, direction, TextEncoding::Utf8, text,
                                          [&] { return 1 + random() % most; });
                allowSameLengthUtf8Blocks(true);
                ASSERT_TRUE(got == expected)
                    << "round " << round << (blocks ? "" : " (no blocks)") << ", pieces up to "
                    << most << ", first difference at "
                    << std::mismatch(got.begin(),
                                     got.begin() + std::min(got.size(), expected.size()),
                                     expected.begin()).first - got.begin();
            }
        }
    }
}

TEST(BytePresence, SeesPairsAcrossPieces) {
    BytePresence presence;
    presence.feed("ab");
    presence.feed("c");
    EXPECT_EQ(presence.contains("bc"), true);
    EXPECT_EQ(presence.contains("ca"), false);
    EXPECT_EQ(presence.contains("c"), true);
    EXPECT_EQ(presence.contains("d"), false);
    EXPECT_EQ(presence.contains(""), false);
    EXPECT_EQ(presence.contains("abc"), std::nullopt);
}

}  // namespace
}  // namespace tesmadil
