#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/form/BatchWindow.h"
#include "core/engine/CharDictionary.h"
#include "core/form/PacedBatch.h"

namespace tesmadil::test {

// The window as plain fields, with a log of what the conversion did to it. Writes compare
// first, as the real controls do.
class FakeWindow : public BatchWindow {
  public:
    CharDictionary lists;
    std::string source, result, shownJ, shownF, status = "untouched", cursor, interval = "50";
    bool annotate = false, jtf = true, ftj = false;
    bool timerEnabled = false;
    std::uint32_t timerInterval = 0;

    int resultWrites = 0, pumps = 0, changeEvents = 0;
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, std::string>> shown;  // entry fields after each pump
    std::function<void()> onPump;     // runs inside pumpMessages: other handlers
    std::function<void()> onMessage;  // runs while a message box is open
    PacedBatch* batch = nullptr;      // receives the cursor's change event
    // Counts of changes to the boxes, as the real window keeps them; a test that changes
    // `source` or `result` itself bumps them. Off: the window keeps none.
    bool countsRevisions = false;
    std::uint64_t sourceChanges = 0, resultChanges = 0;
    std::optional<std::uint64_t> sourceRevision() override {
        return countsRevisions ? std::optional<std::uint64_t>(sourceChanges) : std::nullopt;
    }
    std::optional<std::uint64_t> resultRevision() override {
        return countsRevisions ? std::optional<std::uint64_t>(resultChanges) : std::nullopt;
    }

    const std::string& sourceText() override { return source; }
    const std::string& resultText() override { return result; }
    void setResultText(std::string_view text) override {
        if (result == text) return;
        result = text;
        ++resultWrites;
        ++resultChanges;
    }
    void clearResult() override { setResultText(""); }
    void setShownSimplified(std::string_view text) override { shownJ = text; }
    void setShownTraditional(std::string_view text) override {
        shownF = text;
        shown.emplace_back(shownJ, shownF);
    }
    const std::string& shownSimplified() override { return shownJ; }
    const std::string& shownTraditional() override { return shownF; }
    void clearEntryFields() override { shownJ.clear(), shownF.clear(); }
    bool annotateChecked() override { return annotate; }
    bool jtfChecked() override { return jtf; }
    bool ftjChecked() override { return ftj; }
    const CharDictionary& dictionary() override { return lists; }
    void setStatus(std::string_view text) override { status = text; }
    void pumpMessages() override {
        ++pumps;
        if (onPump) onPump();
    }
    void showMessage(std::string_view text) override {
        messages.emplace_back(text);
        if (onMessage) onMessage();
    }

    const std::string& cursorText() override { return cursor; }
    void setCursorText(std::string_view text) override {
        if (cursor == text) return;
        cursor = text;
        ++changeEvents;
        if (batch) batch->numChange();
    }
    const std::string& intervalText() override { return interval; }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void setTimerInterval(std::uint32_t milliseconds) override { timerInterval = milliseconds; }

    bool timerTicks() const { return timerEnabled && timerInterval != 0; }
};

}  // namespace tesmadil::test
