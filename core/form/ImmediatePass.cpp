#include "core/form/ImmediatePass.h"

#include <chrono>

#include "core/Errors.h"
#include "core/engine/ReplacePair.h"
#include "core/form/SystemTexts.h"
#include "core/engine/TextConversion.h"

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

// The entries applied in one pass over the text while nothing else touches the window: the
// result entry by entry would give (that of the entries so far), written a few times a second
// so that the box shows the progress, while the fields show every entry in turn and messages
// are pumped before each, as ever. A long text takes milliseconds instead of a pass over it
// for each entry. Returns the first entry not yet applied to the result box: `size` when all
// are. When the source, the annotation or the fields change meanwhile, the box gets the
// entries before the change, and the rest go one by one, reading the window afresh, as they
// always did. When someone else writes the result box (the user, a batch step), the entries
// since it last showed the progress (a tenth of a second's worth) go one by one after that
// write.
long long ImmediatePass::runAhead(Direction direction, long long size) {
    using Clock = std::chrono::steady_clock;
    const CharDictionary& dictionary = window_.dictionary();
    const std::string source = window_.sourceText();
    const bool annotate = window_.annotateChecked();
    const std::uint64_t sourceRevision = *window_.sourceRevision();
    std::uint64_t resultRevision = *window_.resultRevision();
    long long shown = 0;  // entries whose effect the result box shows
    const auto showUpTo = [&](long long n) {
        if (n == shown) return;
        if (n == size) {
            window_.setResultText(convertWholeText(dictionary, source, direction, annotate));
        } else {
            CharDictionary first;
            first.setSimplified({dictionary.simplified().begin(), dictionary.simplified().begin() + n});
            first.setTraditional({dictionary.traditional().begin(), dictionary.traditional().begin() + n});
            window_.setResultText(convertWholeText(first, source, direction, annotate));
        }
        shown = n;
        resultRevision = *window_.resultRevision();
    };
    auto lastShown = Clock::now();
    for (long long i = 0; i < size; ++i) {
        window_.pumpMessages();
        pumpedFor_ = i;
        if (*window_.resultRevision() != resultRevision) return shown;
        if (*window_.sourceRevision() != sourceRevision || window_.annotateChecked() != annotate) {
            showUpTo(i);
            return i;
        }
        const std::string& j = dictionary.simplifiedAt(i);
        const std::string& f = dictionary.traditionalAt(i);
        window_.setShownSimplified(j);
        window_.setShownTraditional(f);
        if (window_.shownSimplified() != j || window_.shownTraditional() != f) {
            // The fields hold the entry otherwise than the list does: it is read back from
            // them, one by one.
            showUpTo(i);
            return i;
        }
        if (Clock::now() - lastShown >= std::chrono::milliseconds(100)) {
            showUpTo(i + 1);
            lastShown = Clock::now();
        }
    }
    showUpTo(size);
    return size;
}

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
            long long i = 0;
            pumpedFor_ = -1;
            if (window_.sourceRevision() && window_.resultRevision() &&
                window_.dictionary().traditional().size() >= static_cast<std::size_t>(size))
                i = runAhead(direction, size);
            for (; i < size; ++i) {
                if (i != pumpedFor_) window_.pumpMessages();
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
