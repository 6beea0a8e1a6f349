#include "core/ImmediatePass.h"

#include "core/Errors.h"
#include "core/ReplacePair.h"
#include "core/SystemTexts.h"

namespace tesmadil {
namespace {

// Sets a flag for a scope and gives it back its old value, also when left by an exception.
class RunningFlag {
  public:
    explicit RunningFlag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
    ~RunningFlag() { flag_ = old_; }

  private:
    bool& flag_;
    bool old_;
};

}  // namespace

bool ImmediatePass::run(Direction direction) {
    bool completed = true;
    {
        const RunningFlag pass(running_);
        window_.clearResult();
        window_.setResultText(window_.sourceText());
        try {
            // The size is taken once, from the simplified list, whichever the direction. With no
            // table there is nothing to convert with: a failure, not a completion.
            const auto size = static_cast<long long>(window_.dictionary().size());
            if (size == 0) throw Error("no dictionary");
            for (long long i = 0; i < size; ++i) {
                window_.pumpMessages();
                window_.setShownSimplified(window_.dictionary().simplifiedAt(i));
                window_.setShownTraditional(window_.dictionary().traditionalAt(i));
                if (auto changed =
                        ReplacePair(window_.sourceText(), window_.resultText(),
                                    window_.shownSimplified(), window_.shownTraditional(),
                                    direction, window_.annotateChecked())) {
                    window_.setResultText(*changed);
                }
            }
        } catch (...) {
            completed = false;
        }
    }
    // Whatever went wrong inside the pass ends it with the one fixed message; the result keeps
    // what the entries before produced.
    if (!completed) window_.showMessage(texts::unknownError());
    window_.clearEntryFields();
    return completed;
}

void ImmediatePass::ButtonhtopClick() {
    if (running_) return;
    if (window_.jtfChecked()) {
        window_.setStatus("");
        if (JTOF()) window_.setStatus(texts::completion());
    }
    if (window_.ftjChecked()) {
        window_.setStatus("");
        if (FTOJ()) window_.setStatus(texts::completion());
    }
}

}  // namespace tesmadil
