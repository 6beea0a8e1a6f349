#include "core/form/PacedBatch.h"

#include "core/form/IntegerText.h"
#include "core/engine/ReplacePair.h"
#include "core/form/SystemTexts.h"

namespace tesmadil {
namespace {

// Increments and decrements a counter over a scope, also when it is left by an exception.
class ScopedCount {
  public:
    explicit ScopedCount(int& count) : count_(count) { ++count_; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;
    ~ScopedCount() { --count_; }

  private:
    int& count_;
};

}  // namespace

void PacedBatch::startClick() {
    ++run_;
    failed_ = false;
    window_.setStatus("");
    if (window_.dictionary().size() == 0) {
        // Nothing to convert with: a failure, never a completion.
        failed_ = true;
        window_.showMessage(texts::unknownError());
        return;
    }
    window_.clearResult();
    window_.setResultText(window_.sourceText());
    const unsigned run = run_;
    if (window_.cursorText() == "0") {
        // Writing "0" again raises no change event; entry 0 is applied all the same.
        numChange();
    } else {
        window_.setCursorText("0");
    }
    // A batch that ended at entry 0 (an empty dictionary) or was started over meanwhile needs
    // no timer from this click.
    if (run != run_ || complete()) return;
    window_.setTimerEnabled(true);
    // A negative value is taken as its unsigned counterpart: an interval too long to matter.
    window_.setTimerInterval(static_cast<std::uint32_t>(parseIntegerText(window_.intervalText())));
}

void PacedBatch::TimerTimer() {
    if (stepDepth_ > 0) return;
    // The cursor is a 32-bit integer; adding one wraps as such arithmetic does.
    const auto next = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(parseIntegerText(window_.cursorText())) + 1u);
    window_.setCursorText(decimalText(next));
}

bool PacedBatch::complete() {
    return window_.cursorText() ==
           decimalText(static_cast<std::int64_t>(window_.dictionary().size()));
}

void PacedBatch::numChange() {
    if (!complete()) {
        if (window_.jtfChecked()) Big_JTOF();
        if (window_.ftjChecked()) Big_FTOJ();
    } else {
        window_.setTimerEnabled(false);
        window_.setTimerInterval(0);
        // Only a batch that applied every entry has completed.
        if (!failed_) window_.setStatus(texts::completion());
    }
}

void PacedBatch::step(Direction direction) {
    bool failed = false;
    {
        const ScopedCount stepping(stepDepth_);
        const unsigned run = run_;
        try {
            window_.pumpMessages();
            // Stopped or started over while the messages were handled: nothing more to apply.
            if (run != run_) return;
            window_.setShownSimplified(
                window_.dictionary().simplifiedAt(parseIntegerText(window_.cursorText())));
            window_.setShownTraditional(
                window_.dictionary().traditionalAt(parseIntegerText(window_.cursorText())));
            if (auto changed = ReplacePair(window_.sourceText(), window_.resultText(),
                                           window_.shownSimplified(), window_.shownTraditional(),
                                           direction, window_.annotateChecked())) {
                window_.setResultText(*changed);
            }
        } catch (...) {
            failed = true;
        }
    }
    // The batch goes on after a failure: the step only shows the one fixed message. The box
    // is shown outside the step, so ticks keep coming while it is open.
    if (failed) failed_ = true;
    if (failed && failureBoxesOpen_ == 0) {
        const ScopedCount open(failureBoxesOpen_);
        window_.showMessage(texts::unknownError());
    }
}

void PacedBatch::ButtonstupClick() {
    ++run_;
    window_.setTimerEnabled(false);
    window_.setTimerInterval(0);
    window_.clearEntryFields();
}

}  // namespace tesmadil
