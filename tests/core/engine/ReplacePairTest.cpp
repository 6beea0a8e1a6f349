#include "core/engine/ReplacePair.h"

#include <gtest/gtest.h>

#include <random>

#include "core/engine/TextConversion.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

using test::G;

constexpr auto JTF = Direction::JTF;
constexpr auto FTJ = Direction::FTJ;

// ---- The rule on one entry ----

struct OneEntry {
    const char* name;
    friend void PrintTo(const OneEntry& c, std::ostream* os) { *os << c.name; }
    std::string S, W, J, F;
    Direction direction;
    bool annotate;
    std::optional<std::string> expected;
};

class ReplacePairOneEntry : public ::testing::TestWithParam<OneEntry> {};

TEST_P(ReplacePairOneEntry, Gives) {
    const auto& c = GetParam();
    EXPECT_EQ(ReplacePair(c.S, c.W, c.J, c.F, c.direction, c.annotate), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacePairOneEntry,
    ::testing::Values(
        OneEntry{"Plain", G("国家国"), G("国家国"), G("国"), G("國"), JTF, false, G("國家國")},
        OneEntry{"AnnotatedJtf", G("国"), G("国a"), G("国"), G("國"), JTF, true, G("国(國) a")},
        OneEntry{"AnnotatedFtj", G("國"), G("國"), G("国"), G("國"), FTJ, true, G("國(国) ")},
        OneEntry{"FtjSearchesTraditional", G("国"), G("国"), G("国"), G("國"), FTJ, false,
                 std::nullopt},
        OneEntry{"InSourceNotInResult", G("国"), G("國"), G("国"), G("國"), JTF, false,
                 std::nullopt},
        OneEntry{"InResultNotInSource", G("家"), G("国"), G("国"), G("國"), JTF, false,
                 std::nullopt},
        OneEntry{"EmptySearched", "abc", "abc", "", "x", JTF, false, std::nullopt},
        OneEntry{"EmptySource", "", G("国"), G("国"), G("國"), JTF, false, std::nullopt},
        // 丝 (CB BF) straddles 八 (B0 CB) and 俊 (BF A1): present in S, no match in W.
        OneEntry{"StraddleInWorkingText", G("八俊"), G("八俊"), G("丝"), G("絲"), JTF, false,
                 std::nullopt},
        // The presence test ignores boundaries: a straddling copy in S lets a true one in W run.
        OneEntry{"StraddleInSourceRuns", G("八俊"), G("丝"), G("丝"), G("絲"), JTF, false, G("絲")},
        // After a match the rest is walked afresh: a one-byte X that is a lead byte matches
        // at 0, then at 1 (now a character start), then at 2.
        OneEntry{"WalkedAfreshAfterMatch", "\xB0", "\xB0\xB0\xB0", "\xB0", "y", JTF, false, "yyy"},
        // The 0xB0 at offset 1 is the second byte of a character, not a match.
        OneEntry{"SecondByteIsPassedOver", "\xB0",
                 "\xC1\xB0"
                 "a\xB0",
                 "\xB0", "y", JTF, false,
                 "\xC1\xB0"
                 "ay"},
        OneEntry{"LeadByteAtEndIsACharacter", "\xB9", "ab\xB9", "\xB9", "y", JTF, false, "aby"},
        OneEntry{"HalfCharacterAtEndIsNoMatch", G("国"), "a\xB9", G("国"), G("國"), JTF, false,
                 std::nullopt},
        OneEntry{"ReplacementIsNotSearchedAgain", G("干"), G("干"), G("干"), G("干干"), JTF, false,
                 G("干干")},
        OneEntry{"MatchesDoNotOverlap", "aa", "aaaaa", "aa", "b", JTF, false, "bba"},
        OneEntry{"ExactBytesNoCaseFolding", "A", "aA", "A", "b", JTF, false, "ab"}),
    [](const auto& info) { return info.param.name; });

// ---- The whole shipped table, entry after entry ----

struct WholeTable {
    const char* name;
    friend void PrintTo(const WholeTable& c, std::ostream* os) { *os << c.name; }
    std::string text;
    Direction direction;
    bool annotate;
    std::string expected;
};

class ReplacePairWholeTable : public ::testing::TestWithParam<WholeTable> {};

TEST_P(ReplacePairWholeTable, Gives) {
    const auto& c = GetParam();
    EXPECT_EQ(gbk::toUtf8(
                  convertEntryByEntry(test::shippedDictionary(), c.text, c.direction, c.annotate)),
              gbk::toUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacePairWholeTable,
    ::testing::Values(
        WholeTable{"Simplified", G("简体中文"), JTF, false, G("簡體中文")},
        WholeTable{"SimplifiedAnnotated", G("简体中文"), JTF, true, G("简(簡) 体(體) 中文")},
        WholeTable{"DuplicateEarlierWins", G("干部"), JTF, false, G("幹部")},
        WholeTable{"AnnotationOfAnnotation", G("干部"), JTF, true, G("干(乾) (幹) 部")},
        WholeTable{"DuplicateInAppendix", G("尝里"), JTF, false, G("嚐裏")},
        WholeTable{"DuplicateAnnotated", G("里"), JTF, true, G("里(裡) (裏) ")},
        WholeTable{"Traditional", G("乾隆"), FTJ, false, G("干隆")},
        WholeTable{"TraditionalInsideGb2312", G("呼於後猛"), FTJ, false, G("唿于后勐")},
        WholeTable{"SwappedColumnsJtf", G("鉅"), JTF, false, G("钜")},
        WholeTable{"SwappedColumnsFtj", G("钜"), FTJ, false, G("鉅")},
        WholeTable{"StraddleChangesNothing", G("八俊"), JTF, false, G("八俊")},
        WholeTable{"Empty", "", JTF, true, ""},
        WholeTable{"AsciiUntouched", "Pellumo 123\r\n", JTF, true, "Pellumo 123\r\n"},
        WholeTable{"ChainStopsWithoutMiddle", G("碹"), JTF, false, G("镟")},
        WholeTable{"ChainCarriesWithMiddle", G("碹镟"), JTF, false, G("鏇鏇")},
        WholeTable{"ChainStopsWithoutMiddleFtj", G("諮"), FTJ, false, G("谘")},
        WholeTable{"ChainCarriesWithMiddleFtj", G("諮谘"), FTJ, false, G("咨咨")},
        WholeTable{"DanglingLeadByteAtEnd", G("国") + "\xB9", JTF, false, G("國") + "\xB9"}),
    [](const auto& info) { return info.param.name; });

// ---- Seeded comparison with a plain transcription of the rule ----

// Finds the first match at a character start of `w` (walking from its first byte), replaces
// it and recurses on what follows. Slow and obvious, on purpose.
std::string referenceReplaceAll(const std::string& w, const std::string& x, const std::string& r) {
    for (std::size_t pos = 0; pos < w.size();) {
        if (w.compare(pos, x.size(), x) == 0) {
            return w.substr(0, pos) + r + referenceReplaceAll(w.substr(pos + x.size()), x, r);
        }
        const auto byte = static_cast<unsigned char>(w[pos]);
        pos += (byte >= 0x81 && byte <= 0xFE && pos + 1 < w.size()) ? 2 : 1;
    }
    return w;
}

// The new W, or W itself when the entry is skipped.
std::string referenceReplacePair(const std::string& s, const std::string& w, const std::string& j,
                                 const std::string& f, Direction direction, bool annotate) {
    const std::string& x = direction == JTF ? j : f;
    const std::string& y = direction == JTF ? f : j;
    if (x.empty() || s.find(x) == std::string::npos) return w;
    return referenceReplaceAll(w, x, annotate ? x + "(" + y + ") " : y);
}

TEST(ReplacePairRandomised, MatchesPlainTranscription) {
    std::mt19937 random(20061225);
    // Few distinct bytes, so that matches, straddles and lead bytes are common.
    const std::string alphabet = "a(\x81\xB0\xCB\xBF\xFE\x40\r\n";
    const auto text = [&](std::size_t maxLength) {
        std::string t(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), ' ');
        for (char& c : t)
            c = alphabet[random() % alphabet.size()];
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string s = text(12), w = random() % 2 ? s : text(16), j = text(3), f = text(3);
        const Direction direction = random() % 2 ? JTF : FTJ;
        const bool annotate = random() % 2;
        const auto actual = ReplacePair(s, w, j, f, direction, annotate);
        ASSERT_EQ(actual.value_or(w), referenceReplacePair(s, w, j, f, direction, annotate))
            << "round " << round << ": S=" << ::testing::PrintToString(s)
            << " W=" << ::testing::PrintToString(w) << " J=" << ::testing::PrintToString(j)
            << " F=" << ::testing::PrintToString(f);
    }
}

}  // namespace
}  // namespace tesmadil
