#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "core/encoding/EncodingDetector.h"
#include "core/Errors.h"
#include "core/engine/ExpansionCache.h"
#include "core/encoding/GbkCodec.h"
#include "core/engine/HeldTextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "support/Sanitizer.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

constexpr int kRounds = test::kUnderSanitizer ? 25 : 100;

constexpr TextEncoding kEncodings[] = {TextEncoding::Utf8,    TextEncoding::Utf16Le,
                                       TextEncoding::Utf16Be, TextEncoding::Big5,
                                       TextEncoding::Gb18030, TextEncoding::Gbk};

// The text, or the failure with its offset, as the converter's engine gives it (the encoding
// found first by the detector, where none is named, as the converter finds it).
std::string twoReadings(const CharDictionary& dictionary, Direction direction, bool annotate,
                        std::optional<TextEncoding> encoding, std::string_view text) {
    try {
        if (!encoding) encoding = detectEncoding(text);
        TwoPassConversion conversion(dictionary, direction, annotate, *encoding, encoding);
        std::string out;
        conversion.scan(text, true);
        conversion.convert(text, true, out);
        return out;
    } catch (const EncodingError& error) {
        return "failure at " + std::to_string(error.offset()) + ": " + error.what();
    } catch (const Error& error) {
        return std::string("failure: ") + error.what();
    }
}

// The same through the shared tables; nothing when they cannot take the text.
std::optional<std::string> held(const ExpansionCache& cache, std::optional<TextEncoding> encoding,
                                std::string_view text) {
    std::string out = "kept";
    try {
        if (!convertHeldText(cache, text, encoding, out)) {
            EXPECT_EQ(out, "kept") << "nothing is written when the text is not taken";
            return std::nullopt;
        }
        EXPECT_EQ(out.substr(0, 4), "kept") << "the result is appended";
        return out.substr(4);
    } catch (const EncodingError& error) {
        return "failure at " + std::to_string(error.offset()) + ": " + error.what();
    } catch (const Error& error) {
        return std::string("failure: ") + error.what();
    }
}

class HeldText : public ::testing::Test {
  protected:
    // Code points: the table's characters and their counterparts, the ones whose form hangs on
    // the rest of the text, ASCII and line breaks, characters outside GBK and outside the BMP.
    std::vector<std::uint32_t> characters(const CharDictionary& dictionary) {
        std::vector<std::uint32_t> cps = {'a', 'Z', ' ', '(', '\r', '\n', 0xE9, 0x30FB,
                                          0x1F600, 0x20000, 0x20AC, 0xFEFF, 0xE000};
        for (const char* utf8 : {"碹", "镟", "鏇", "諮", "谘", "咨", "干", "乾", "幹", "里"}) {
            const std::string u = utf8;
            cps.push_back(decodeChar(TextEncoding::Utf8, u).codePoint);
        }
        for (std::size_t i = 0; i < dictionary.size(); i += 5) {
            for (const auto* list : {&dictionary.simplified(), &dictionary.traditional()}) {
                if (i >= list->size()) continue;
                const DecodedChar c = decodeChar(TextEncoding::Gbk, (*list)[i]);
                if (c.status == DecodedChar::Ok) cps.push_back(c.codePoint);
            }
        }
        return cps;
    }

    // A text in `encoding` of characters it holds, now and then with a byte-order mark, a cut
    // last character or a byte that is no character.
    std::string randomText(const std::vector<std::uint32_t>& cps, TextEncoding encoding,
                           std::size_t most) {
        std::string text;
        if (random() % 6 == 0) text += byteOrderMark(encoding);
        for (std::size_t n = random() % (most + 1); n > 0; --n)
            encodeChar(encoding, cps[random() % cps.size()], text);
        switch (random() % 12) {
        case 0:
            if (!text.empty()) text.pop_back();
            break;
        case 1:
            text.insert(random() % (text.size() + 1), 1, static_cast<char>(0x80 + random() % 0x80));
            break;
        case 2:
            text.insert(random() % (text.size() + 1), "\xFF");
            break;
        default:
            break;
        }
        return text;
    }

    void expectSame(const ExpansionCache& cache, std::optional<TextEncoding> encoding,
                    const std::string& text) {
        const auto got = held(cache, encoding, text);
        ASSERT_TRUE(got) << "the built-in table is always taken";
        ASSERT_EQ(*got, twoReadings(cache.dictionary(), cache.direction(), cache.annotate(),
                                    encoding, text))
            << "text " << ::testing::PrintToString(text) << " in "
            << (encoding ? encodingName(*encoding) : "auto")
            << (cache.direction() == Direction::JTF ? ", JTF" : ", FTJ")
            << (cache.annotate() ? " annotated" : "");
    }

    std::mt19937 random{2026};
};

// Seeded texts in every encoding and found from the text, against the two readings: the same
// bytes, or the same failure at the same offset.
TEST_F(HeldText, GivesTheTwoReadingsResultInEveryEncoding) {
    const CharDictionary& dictionary = test::shippedDictionary();
    const auto cps = characters(dictionary);
    for (Direction direction : {Direction::JTF, Direction::FTJ}) {
        for (bool annotate : {false, true}) {
            const ExpansionCache cache(dictionary, direction, annotate);
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t most = round % 10 == 0 ? 400 : 12;
                for (TextEncoding encoding : kEncodings) {
                    const std::string text = randomText(cps, encoding, most);
                    expectSame(cache, encoding, text);
                    if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Gbk ||
                        round % 5 == 0)
                        expectSame(cache, std::nullopt, text);
                }
            }
            for (const char* text : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\x84\x31\x95\x33", "a"})
                for (TextEncoding encoding : kEncodings) expectSame(cache, encoding, text);
        }
    }
}

// Small tables of ASCII entries, where each asked string's presence changes the result, and
// tables the shared forms cannot take (entries of two characters): those are left to the caller.
TEST_F(HeldText, SmallTablesGiveTheTwoReadingsResultOrAreLeftToTheCaller) {
    const std::vector<std::string> bytes = {"a", "b", "c", "\xB0\xA1", "\xB1\xA1"};
    const auto pick = [&](std::size_t most) {
        std::string s;
        for (std::size_t n = 1 + random() % most; n > 0; --n) s += bytes[random() % bytes.size()];
        return s;
    };
    int taken = 0, left = 0;
    for (int round = 0; round < 3 * kRounds; ++round) {
        std::vector<std::string> simplified, traditional;
        for (std::size_t i = random() % 6; i > 0; --i) {
            simplified.push_back(pick(round % 4 == 0 ? 2 : 1));
            traditional.push_back(pick(2));
        }
        const CharDictionary dictionary(simplified, traditional);
        const Direction direction = round % 2 ? Direction::JTF : Direction::FTJ;
        const ExpansionCache cache(dictionary, direction, round % 3 == 0);
        for (int text = 0; text < 5; ++text) {
            std::string gbk;
            for (std::size_t n = random() % 8; n > 0; --n) gbk += bytes[random() % bytes.size()];
            for (std::optional<TextEncoding> encoding :
                 {std::optional(TextEncoding::Gbk), std::optional(TextEncoding::Utf8),
                  std::optional<TextEncoding>()}) {
                const std::string text = encoding == TextEncoding::Gbk ? gbk : gbk::toUtf8(gbk);
                const auto got = held(cache, encoding, text);
                if (!got) {
                    ++left;
                    continue;
                }
                ++taken;
                ASSERT_EQ(*got, twoReadings(dictionary, direction, cache.annotate(), encoding, text))
                    << "text " << ::testing::PrintToString(text) << ", table "
                    << ::testing::PrintToString(simplified) << " / "
                    << ::testing::PrintToString(traditional);
            }
        }
    }
    EXPECT_GT(taken, 10 * kRounds);
    EXPECT_GT(left, 0);
}

// Threads that share one cache from its first use build each table once and all get the
// single-threaded result.
TEST_F(HeldText, ThreadsSharingOneCacheGetTheSameResults) {
    const CharDictionary& dictionary = test::shippedDictionary();
    const auto cps = characters(dictionary);
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) texts.push_back(randomText(cps, TextEncoding::Utf8, 30));
    std::vector<std::string> expected;
    for (const std::string& text : texts)
        expected.push_back(twoReadings(dictionary, Direction::JTF, false, TextEncoding::Utf8, text));

    const ExpansionCache cache(dictionary, Direction::JTF, false);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::size_t k = (i + 50 * t) % texts.size();
                if (held(cache, TextEncoding::Utf8, texts[k]) != expected[k]) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tesmadil
