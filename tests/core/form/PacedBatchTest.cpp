#include "core/form/PacedBatch.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/form/SystemTexts.h"
#include "support/FakeWindow.h"

namespace tesmadil {
namespace {

class PacedBatchTest : public ::testing::Test {
  protected:
    PacedBatchTest() {
        window.lists = CharDictionary({"a", "b", "c"}, {"A", "B", "C"});
        window.source = "abc";
        window.batch = &batch;
    }

    // What the timer would do: a tick only while enabled at a non-zero interval.
    void tick() {
        if (window.timerTicks()) batch.TimerTimer();
    }

    test::FakeWindow window;
    PacedBatch batch{window};
};

TEST_F(PacedBatchTest, RunsOneEntryPerTickAndCompletesAtTheSize) {
    batch.startClick();
    EXPECT_EQ(window.status, "");
    EXPECT_EQ(window.cursor, "0");
    EXPECT_EQ(window.result, "Abc") << "entry 0 is applied at the click";
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(window.timerInterval, 50u);

    tick();
    EXPECT_EQ(window.result, "ABc");
    tick();
    EXPECT_EQ(window.result, "ABC");
    EXPECT_NE(window.status, texts::completion());
    tick();
    EXPECT_EQ(window.cursor, "3");
    EXPECT_FALSE(window.timerEnabled);
    EXPECT_EQ(window.timerInterval, 0u);
    EXPECT_EQ(window.status, texts::completion());
    EXPECT_EQ(window.shownJ, "c") << "the last entry stays shown";
    EXPECT_EQ(window.shownF, "C");
    EXPECT_EQ(window.pumps, 3);
}

// After a stop before the first tick the cursor already reads "0": the write raises no change,
// yet a start must apply the batch from entry 0.
TEST_F(PacedBatchTest, StartWithCursorAtZeroStillAppliesEntryZero) {
    batch.startClick();
    batch.ButtonstupClick();
    EXPECT_EQ(window.shownJ, "");
    EXPECT_EQ(window.cursor, "0");
    batch.startClick();
    EXPECT_EQ(window.result, "Abc");
    tick();
    tick();
    tick();
    EXPECT_EQ(window.result, "ABC");
    EXPECT_EQ(window.status, texts::completion());
}

TEST_F(PacedBatchTest, IntervalZeroAppliesEntryZeroAndNeverCompletes) {
    window.interval = "0";
    batch.startClick();
    EXPECT_EQ(window.result, "Abc");
    EXPECT_FALSE(window.timerTicks());
    EXPECT_EQ(window.status, "");
}

TEST_F(PacedBatchTest, StopKeepsPartialResultAndCursorAndRestartBeginsFromSource) {
    batch.startClick();
    tick();
    window.status = "kept";
    batch.ButtonstupClick();
    EXPECT_EQ(window.result, "ABc");
    EXPECT_EQ(window.cursor, "1");
    EXPECT_FALSE(window.timerEnabled);
    EXPECT_EQ(window.timerInterval, 0u);
    EXPECT_EQ(window.status, "kept");
    EXPECT_EQ(window.shownJ, "");

    window.source = "cab";
    batch.startClick();
    EXPECT_EQ(window.result, "cAb");
}

TEST_F(PacedBatchTest, IntervalIsReadAsIntegerText) {
    window.interval = "-1";
    batch.startClick();
    EXPECT_EQ(window.timerInterval, 4294967295u) << "negative values wrap to unsigned";
    window.interval = "$10";
    batch.startClick();
    EXPECT_EQ(window.timerInterval, 16u);
}

TEST_F(PacedBatchTest, InvalidIntervalFailsAfterTimerIsEnabledKeepingOldInterval) {
    window.interval = "abc";
    try {
        batch.startClick();
        FAIL();
    } catch (const ConvertError& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(window.result, "Abc");
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(window.timerInterval, 0u);
}

TEST_F(PacedBatchTest, TickWhileStepPumpsIsDroppedSoEachEntryIsAppliedOnce) {
    window.annotate = true;
    batch.startClick();
    int nestedTicks = 0;
    window.onPump = [&] {
        if (nestedTicks++ == 0) tick();
    };
    tick();
    EXPECT_EQ(window.cursor, "1");
    EXPECT_EQ(window.result, "a(A) b(B) c");
}

// A click on "停止" waiting when a step pumps is handled first; the step then applies nothing,
// and the entry fields stay cleared.
TEST_F(PacedBatchTest, StopWaitingDuringStepEndsTheStepUnapplied) {
    batch.startClick();
    tick();
    window.onPump = [&] {
        if (window.pumps == 3) batch.ButtonstupClick();
    };
    tick();
    EXPECT_EQ(window.result, "ABc");
    EXPECT_EQ(window.shownJ, "");
    EXPECT_EQ(window.shownF, "");
    EXPECT_FALSE(window.timerEnabled);
}

// A start waiting when a step pumps begins the batch afresh; the interrupted step must not
// apply the new cursor's entry a second time.
TEST_F(PacedBatchTest, StartWaitingDuringStepAppliesEntryZeroOnce) {
    window.annotate = true;
    batch.startClick();
    tick();
    window.onPump = [&] {
        if (window.pumps == 3) batch.startClick();
    };
    tick();
    EXPECT_EQ(window.cursor, "0");
    EXPECT_EQ(window.result, "a(A) bc");
    window.onPump = nullptr;
    tick();
    tick();
    tick();
    EXPECT_EQ(window.result, "a(A) b(B) c(C) ");
    EXPECT_EQ(window.status, texts::completion());
}

TEST_F(PacedBatchTest, FailingStepsGoOnWithoutStackingMessageBoxes) {
    window.lists = CharDictionary({"a", "b", "c", "d", "e"}, {"A"});
    window.source = "abcde";
    batch.startClick();
    // Ticks keep coming while the box is open; their steps fail silently.
    window.onMessage = [&] {
        tick();
        tick();
    };
    tick();
    EXPECT_EQ(window.messages, std::vector<std::string>{texts::unknownError()});
    EXPECT_EQ(window.cursor, "3");
    EXPECT_TRUE(window.timerEnabled) << "a failing step does not stop the batch";

    window.onMessage = nullptr;
    tick();
    EXPECT_EQ(window.messages.size(), 2u) << "once the box is closed, the next failure shows";
    tick();
    EXPECT_FALSE(window.timerEnabled) << "the batch ends at the size";
    EXPECT_EQ(window.status, "") << "a batch with failed steps has not completed";
    EXPECT_EQ(window.result, "Abcde");
}

TEST_F(PacedBatchTest, FtjStepsSearchTraditional) {
    window.jtf = false;
    window.ftj = true;
    window.source = "ABc";
    batch.startClick();
    tick();
    tick();
    tick();
    EXPECT_EQ(window.result, "abc");
    EXPECT_EQ(window.status, texts::completion());
}

// The click completes at once; no timer is started, so no later tick can step past the end
// and fail on and on.
// With no table there is nothing to convert with: a failure, not a completion, and no timer.
TEST_F(PacedBatchTest, EmptyDictionaryFailsAtTheClickAndStartsNoTimer) {
    window.lists = CharDictionary();
    batch.startClick();
    EXPECT_EQ(window.status, "");
    EXPECT_FALSE(window.timerTicks());
    EXPECT_EQ(window.messages, std::vector<std::string>{texts::unknownError()});
}

}  // namespace
}  // namespace tesmadil
