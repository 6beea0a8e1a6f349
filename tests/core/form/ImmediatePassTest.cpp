#include "core/form/ImmediatePass.h"

#include <gtest/gtest.h>

#include <random>

#include "core/form/SystemTexts.h"
#include "core/engine/TextConversion.h"
#include "support/FakeWindow.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

using test::G;

// Every case twice: a window that counts the changes to its boxes, where the pass runs ahead
// in one pass over the text, and one that does not, where it goes entry by entry.
class ImmediatePassTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { window.countsRevisions = GetParam(); }
    test::FakeWindow window;
    ImmediatePass pass{window};
};

TEST_P(ImmediatePassTest, ConvertsShowingEveryEntryThenReportsCompletion) {
    window.lists = test::shippedDictionary();
    window.source = G("简体中文");
    pass.ButtonhtopClick();

    EXPECT_EQ(window.result, G("簡體中文"));
    EXPECT_EQ(window.status, texts::completion());
    EXPECT_EQ(window.shownJ, "");
    EXPECT_EQ(window.shownF, "");
    EXPECT_TRUE(window.messages.empty());
    ASSERT_EQ(window.shown.size(), 2553u) << "entries that do not apply are shown too";
    EXPECT_EQ(window.pumps, 2553);
    for (std::size_t i = 0; i < window.shown.size(); ++i) {
        ASSERT_EQ(window.shown[i].first, window.lists.simplified()[i]);
        ASSERT_EQ(window.shown[i].second, window.lists.traditional()[i]);
    }
}

TEST_P(ImmediatePassTest, FtjIsAnnotatedWhenChecked) {
    window.lists = test::shippedDictionary();
    window.source = G("國家");
    window.jtf = false;
    window.ftj = true;
    window.annotate = true;
    pass.ButtonhtopClick();
    EXPECT_EQ(window.result, G("國(国) 家"));
}

TEST_P(ImmediatePassTest, EmptySourceStillCompletes) {
    window.lists = test::shippedDictionary();
    window.result = "old";
    pass.ButtonhtopClick();
    EXPECT_EQ(window.result, "");
    EXPECT_EQ(window.status, texts::completion());
}

// With no table there is nothing to convert with: the pass fails with its message, and the
// status never says the conversion is complete.
TEST_P(ImmediatePassTest, NoTableIsAFailureNotACompletion) {
    window.lists = CharDictionary();
    window.source = G("简体中文");
    pass.ButtonhtopClick();
    EXPECT_EQ(window.status, "");
    EXPECT_EQ(window.messages, std::vector<std::string>{texts::unknownError()});
    EXPECT_EQ(window.result, G("简体中文"));
}

TEST_P(ImmediatePassTest, SizeComesFromSimplifiedListInBothDirections) {
    window.lists = CharDictionary({"a", "b"}, {"A", "B", "C", "D"});
    window.source = "abCD";
    window.jtf = false;
    window.ftj = true;
    pass.ButtonhtopClick();
    EXPECT_EQ(window.shown.size(), 2u);
    EXPECT_EQ(window.result, "abCD");
}

TEST_P(ImmediatePassTest, ShortTraditionalListFailsWithFixedMessageAndKeepsEarlierEntries) {
    window.lists = CharDictionary({"a", "b", "c"}, {"A"});
    window.source = "abc";
    window.shownJ = "stale";
    pass.ButtonhtopClick();
    EXPECT_EQ(window.messages, std::vector<std::string>{texts::unknownError()});
    EXPECT_EQ(window.result, "Abc");
    EXPECT_EQ(window.shownJ, "") << "the fields are cleared after a failure too";
    EXPECT_EQ(window.shownF, "");
    EXPECT_EQ(window.status, "") << "a failed pass is no completion";
}

// Everything is read from the window at each entry: what the user changes while the pass
// pumps messages counts from the next entry on.
TEST_P(ImmediatePassTest, ReadsWindowAfreshAtEveryEntry) {
    window.lists = CharDictionary({"a", "b", "c"}, {"A", "B", "C"});
    window.source = "abc";
    window.onPump = [&] {
        if (window.pumps == 2) window.annotate = true;
        if (window.pumps == 3) window.source = "ab", ++window.sourceChanges;
    };
    pass.JTOF();
    EXPECT_EQ(window.result, "Ab(B) c");
}

// A write to the result box during the pass (the user typing, a batch step) comes first; every
// entry not yet shown in the box is applied after it, not only those still to come.
TEST_P(ImmediatePassTest, ResultWrittenDuringThePassGetsEveryEntryAfterTheWrite) {
    window.lists = CharDictionary({"a", "b", "c"}, {"A", "B", "C"});
    window.source = "abc";
    window.onPump = [&] {
        if (window.pumps == 3) window.result += "x", ++window.resultChanges;
    };
    pass.JTOF();
    EXPECT_EQ(window.result, "ABCx");
}

// A second click while the pass pumps messages (a double click) asks for the pass already
// running: a nested pass would annotate the half-done result again.
TEST_P(ImmediatePassTest, ClickDuringThePassStartsNoNestedPass) {
    window.lists = CharDictionary({"a", "b"}, {"A", "B"});
    window.source = "ab";
    window.annotate = true;
    window.onPump = [&] {
        if (window.pumps == 2) pass.ButtonhtopClick();
    };
    pass.ButtonhtopClick();
    EXPECT_EQ(window.result, "a(A) b(B) ");
    EXPECT_EQ(window.pumps, 2);
    EXPECT_EQ(window.status, texts::completion());
    EXPECT_FALSE(pass.running());
}

// Running ahead gives the entry-by-entry result on any text and table, with every entry shown.
TEST_P(ImmediatePassTest, GivesTheEntryByEntryResultOnRandomTexts) {
    std::mt19937 random(11);
    const std::vector<std::string> pieces = {"a", "b", "ab", "A", G("国"), G("國"), G("干"), "(", " "};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> simplified, traditional;
        for (int e = 0; e < 1 + static_cast<int>(random() % 6); ++e) {
            simplified.push_back(pieces[random() % pieces.size()]);
            traditional.push_back(pieces[random() % pieces.size()]);
        }
        window.lists = CharDictionary(simplified, traditional);
        window.source.clear();
        for (int c = 0; c < static_cast<int>(random() % 12); ++c) window.source += pieces[random() % pieces.size()];
        window.annotate = random() % 2;
        window.shown.clear();
        const Direction direction = random() % 2 ? Direction::JTF : Direction::FTJ;
        direction == Direction::JTF ? pass.JTOF() : pass.FTOJ();
        EXPECT_EQ(window.result, convertEntryByEntry(window.lists, window.source, direction, window.annotate))
            << "round " << round;
        EXPECT_EQ(window.shown.size(), simplified.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ImmediatePassTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Counting" : "NotCounting"; });

}  // namespace
}  // namespace tesmadil
