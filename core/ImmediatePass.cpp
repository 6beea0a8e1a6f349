#include "core/ImmediatePass.h"

#include "core/ReplacePair.h"
#include "core/SystemTexts.h"

namespace tesmadil {

void ImmediatePass::run(Direction direction) {
    window_.clearResult();
    window_.setResultText(window_.sourceText());
    try {
        // The size is taken once, from the simplified list, whichever the direction.
        const auto size = static_cast<long long>(window_.dictionary().size());
        for (long long i = 0; i < size; ++i) {
            window_.pumpMessages();
            window_.setShownSimplified(window_.dictionary().simplifiedAt(i));
            window_.setShownTraditional(window_.dictionary().traditionalAt(i));
            if (auto changed = ReplacePair(window_.sourceText(), window_.resultText(),
                                           window_.shownSimplified(), window_.shownTraditional(),
                                           direction, window_.annotateChecked())) {
                window_.setResultText(*changed);
            }
        }
    } catch (...) {
        // Whatever went wrong inside the pass ends it here with the one fixed message; the
        // result keeps what the entries before produced.
        window_.showMessage(texts::unknownError());
    }
    window_.clearEntryFields();
}

void ImmediatePass::ButtonhtopClick() {
    if (window_.jtfChecked()) {
        window_.setStatus("");
        JTOF();
        window_.setStatus(texts::completion());
    }
    if (window_.ftjChecked()) {
        window_.setStatus("");
        FTOJ();
        window_.setStatus(texts::completion());
    }
}

}  // namespace tesmadil
