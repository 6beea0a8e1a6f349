#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/CharDictionary.h"
#include "core/engine/CharExpansion.h"
#include "core/engine/PreparedForms.h"
#include "data/BuiltInTable.h"
#include "data/EmbeddedResources.h"
#include "support/Gbk.h"

namespace tesmadil {
namespace {

using test::G;

struct Way {
    Direction direction;
    bool annotate;
};

std::string wayName(const testing::TestParamInfo<Way>& info) {
    return std::string(info.param.direction == Direction::JTF ? "JTF" : "FTJ") +
           (info.param.annotate ? "Annotated" : "Plain");
}

// The same lists with nothing prepared: what the program would work out from them.
CharDictionary unprepared(const CharDictionary& dictionary) {
    return CharDictionary(dictionary.simplified(), dictionary.traditional());
}

// Every way the asked strings can occur, as build() is asked; for more than are prepared for,
// none of them, every one, and each one alone.
std::vector<CharExpansion::Occurs> presences(const std::vector<std::string>& asked) {
    std::vector<unsigned> ways;
    if (asked.size() <= PreparedForms::kMostAsked) {
        for (unsigned present = 0; present < 1u << asked.size(); ++present)
            ways.push_back(present);
    } else {
        ways = {0, (1u << asked.size()) - 1};
        for (std::size_t k = 0; k < asked.size(); ++k)
            ways.push_back(1u << k);
    }
    std::vector<CharExpansion::Occurs> all;
    for (const unsigned present : ways) {
        all.push_back([asked, present](std::string_view x) -> std::optional<bool> {
            for (std::size_t k = 0; k < asked.size(); ++k) {
                if (asked[k] == x) return (present >> k & 1) != 0;
            }
            return std::nullopt;
        });
    }
    // And a text of which nothing can be told.
    all.push_back([](std::string_view) { return std::optional<bool>(); });
    return all;
}

// Two one-pass forms give the same bytes for every character, and the same characters hold
// each asked string (as a one reading asks).
void expectSameForms(const std::optional<CharExpansion>& prepared,
                     const std::optional<CharExpansion>& worked,
                     const std::vector<std::string>& asked, const std::string& what) {
    ASSERT_EQ(prepared.has_value(), worked.has_value()) << what;
    if (!prepared) return;
    EXPECT_EQ(prepared->changedCodes(), worked->changedCodes()) << what;
    for (unsigned code = 0; code < 65536; ++code)
        ASSERT_EQ(prepared->formOf(code), worked->formOf(code)) << what << ", code " << code;
    for (const std::string& watched : asked) {
        EXPECT_EQ(prepared->charactersHolding(watched, 8), worked->charactersHolding(watched, 8))
            << what;
    }
}

// Every asked-strings answer and every one-pass form of `dictionary`, from its prepared forms
// and from its lists.
void expectPreparedAsWorkedOut(const CharDictionary& dictionary, Way way) {
    ASSERT_NE(dictionary.prepared(), nullptr);
    const CharDictionary lists = unprepared(dictionary);
    for (const std::size_t most : {0, 1, 2, 16}) {
        EXPECT_EQ(CharExpansion::askedStrings(dictionary, way.direction, way.annotate, most),
                  CharExpansion::askedStrings(lists, way.direction, way.annotate, most))
            << "most " << most;
    }
    const auto asked = CharExpansion::askedStrings(lists, way.direction, way.annotate, 16);
    ASSERT_TRUE(asked);
    int index = 0;
    for (const CharExpansion::Occurs& occurs : presences(*asked)) {
        expectSameForms(CharExpansion::build(dictionary, way.direction, way.annotate, occurs),
                        CharExpansion::build(lists, way.direction, way.annotate, occurs), *asked,
                        "presence " + std::to_string(index++));
    }
}

class PreparedFormsTest : public testing::TestWithParam<Way> {};

TEST_P(PreparedFormsTest, BuiltInTableGivesWhatItsListsWorkOut) {
    expectPreparedAsWorkedOut(builtInTable(), GetParam());
}

// A small table with what the built-in one lacks: a one-byte character changed, a chain that
// makes a form longer than a slot, an entry the one pass cannot take when its string occurs.
TEST_P(PreparedFormsTest, SmallTableGivesWhatItsListsWorkOut) {
    CharDictionary dictionary({"a", G("国"), G("國"), G("国家"), "b"},
                              {"b", G("國"), G("国(國)国(國)"), G("國家"), "c"});
    std::array<std::string, 4> bytes;
    std::array<std::string_view, 4> views;
    for (int i = 0; i < 4; ++i) {
        bytes[i] = PreparedForms::describe(dictionary, i < 2 ? Direction::JTF : Direction::FTJ, i % 2 == 1);
        views[i] = bytes[i];
    }
    const PreparedForms prepared(views);
    dictionary.setPrepared(&prepared);
    expectPreparedAsWorkedOut(dictionary, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ways, PreparedFormsTest,
                         testing::Values(Way{Direction::JTF, false}, Way{Direction::JTF, true},
                                         Way{Direction::FTJ, false}, Way{Direction::FTJ, true}),
                         wayName);

TEST(PreparedTable, BuiltInListsAreTheEmbeddedListsSplit) {
    const CharDictionary split = CharDictionary::fromListBytes(
        embeddedResources().load("Jdic", "txt"), embeddedResources().load("Fdic", "txt"));
    EXPECT_EQ(builtInTable().simplified(), split.simplified());
    EXPECT_EQ(builtInTable().traditional(), split.traditional());
}

TEST(PreparedTable, ChangedListsLoseTheirPreparedForms) {
    CharDictionary changed = builtInTable();
    EXPECT_NE(changed.prepared(), nullptr);
    changed.setSimplified({G("国")});
    EXPECT_EQ(changed.prepared(), nullptr);
    changed = builtInTable();
    changed.setTraditional({G("國")});
    EXPECT_EQ(changed.prepared(), nullptr);
}

// More strings asked about than are prepared for: nothing is prepared, and the forms are
// worked out from the lists.
TEST(PreparedTable, TableThatAsksTooMuchIsNotPrepared) {
    std::vector<std::string> simplified, traditional;
    for (const char* pair : {"国", "家", "发", "头", "系", "统", "关", "门", "马", "鸟"}) {
        simplified.push_back(G(pair));
        traditional.push_back(G(pair) + G(pair));  // each entry writes what the next may find
        simplified.push_back(G(pair) + G(pair));
        traditional.push_back(G("字"));
    }
    CharDictionary dictionary(simplified, traditional);
    const std::string bytes = PreparedForms::describe(dictionary, Direction::JTF, false);
    const PreparedForms prepared({bytes, bytes, bytes, bytes});
    EXPECT_FALSE(prepared.askedStrings(Direction::JTF, false, 100));
    EXPECT_FALSE(prepared.expansion(Direction::JTF, false, [](std::string_view) {
        return std::optional<bool>(true);
    }));
}

}  // namespace
}  // namespace tesmadil
