#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "core/engine/CharExpansion.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

// The one pass by its definition: each character (a lead byte and the byte after it, or one
// byte) replaced by its final form; a lead byte at the end is a character of its own.
std::string characterByCharacter(const CharExpansion& expansion, std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto first = static_cast<unsigned char>(text[at]);
        if (first >= 0x81 && first <= 0xFE && at + 1 < text.size()) {
            out += expansion.formOf(first << 8 | static_cast<unsigned char>(text[at + 1]));
            at += 2;
        } else {
            out += expansion.formOf(first);
            at += 1;
        }
    }
    return out;
}

// Texts that lead convert() down each of its walks: Chinese with no ASCII byte (no character
// start to cut streams at), prose (characters seldom switch length: the walk with a branch),
// characters and ASCII side by side (they switch all the time: the streams, or the slots
// without a branch), and any bytes at all (lone lead bytes, 0x80, 0xFF).
enum class Kind { NoAscii, Prose, Switching, AnyBytes };

std::string text(Kind kind, std::size_t size, std::mt19937& random) {
    std::string t;
    const auto hanzi = [&] {
        t += static_cast<char>(0xB0 + random() % 0x48);
        t += static_cast<char>(0xA1 + random() % 0x5E);
    };
    while (t.size() < size) {
        switch (kind) {
        case Kind::NoAscii:
            hanzi();
            break;
        case Kind::Prose:
            for (int i = 0; i < 40; ++i) hanzi();
            t += "\r\n";
            break;
        case Kind::Switching:
            hanzi();
            t += static_cast<char>('a' + random() % 26);
            break;
        case Kind::AnyBytes:
            t += static_cast<char>(random() % 256);
            break;
        }
    }
    t.resize(size);
    return t;
}

struct Case {
    const char* name;
    Direction direction;
    bool annotate;  // annotated forms are longer than their characters: the slots' walks
    Kind kind;
    std::size_t size;
};

class CharExpansionWalks : public ::testing::TestWithParam<Case> {};

// Whole, and cut into two pieces anywhere (the first keeping back a lead byte it ends with),
// convert() writes each character's form, whichever walk the text leads it down.
TEST_P(CharExpansionWalks, WriteEachCharactersForm) {
    const Case& c = GetParam();
    const std::optional<CharExpansion> expansion =
        CharExpansion::build(test::shippedDictionary(), c.direction, c.annotate,
                             [](std::string_view) { return std::optional<bool>(false); });
    ASSERT_TRUE(expansion);
    std::mt19937 random(static_cast<unsigned>(c.size) + static_cast<unsigned>(c.kind));
    for (int round = 0; round < 4; ++round) {
        const std::string t = text(c.kind, c.size, random);
        const std::string expected = characterByCharacter(*expansion, t);
        std::string whole;
        ASSERT_EQ(expansion->convert(t, true, whole), t.size());
        ASSERT_EQ(whole, expected) << c.name << ", whole";

        const std::size_t cut = random() % (t.size() + 1);
        std::string pieces;
        const std::size_t taken = expansion->convert(std::string_view(t).substr(0, cut), false, pieces);
        ASSERT_LE(cut - taken, 1u) << "more than a lead byte kept back";
        ASSERT_EQ(expansion->convert(std::string_view(t).substr(taken), true, pieces), t.size() - taken);
        ASSERT_EQ(pieces, expected) << c.name << ", cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CharExpansionWalks,
    ::testing::Values(
        Case{"short", Direction::JTF, false, Kind::Switching, 300},
        Case{"no_ascii", Direction::JTF, false, Kind::NoAscii, 60000},
        Case{"prose", Direction::JTF, false, Kind::Prose, 60000},
        Case{"switching", Direction::JTF, false, Kind::Switching, 60000},
        Case{"any_bytes", Direction::FTJ, false, Kind::AnyBytes, 30000},
        Case{"annotated_short", Direction::JTF, true, Kind::Prose, 300},
        Case{"annotated_prose", Direction::JTF, true, Kind::Prose, 60000},
        Case{"annotated_switching", Direction::FTJ, true, Kind::Switching, 60000},
        Case{"annotated_any_bytes", Direction::JTF, true, Kind::AnyBytes, 30000}),
    [](const auto& info) { return std::string(info.param.name); });

// The look at a piece chooses the walk with a branch for prose, and not where characters
// switch length all the time.
TEST(CharExpansionWalks, BranchSuitsProseOnly) {
    std::mt19937 random(1);
    EXPECT_TRUE(CharExpansion::branchyWalkSuits(text(Kind::Prose, 60000, random)));
    EXPECT_TRUE(CharExpansion::branchyWalkSuits(text(Kind::NoAscii, 60000, random)));
    EXPECT_FALSE(CharExpansion::branchyWalkSuits(text(Kind::Switching, 60000, random)));
}

}  // namespace
}  // namespace tesmadil
