#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine/CharDictionary.h"

namespace tesmadil {

// What a conversion needs of the main window. Every call reads or writes the window at that
// moment; nothing may be cached, since the user and other handlers change the window while a
// conversion pumps messages. All texts are GBK bytes.
class ConversionWindow {
  public:
    virtual ~ConversionWindow() = default;

    // Text reads return the window's own bytes, valid until the window is next changed.
    virtual const std::string& sourceText() = 0;
    virtual const std::string& resultText() = 0;
    // Writing the text the box already holds does nothing.
    virtual void setResultText(std::string_view text) = 0;
    virtual void clearResult() = 0;
    // Counts of the changes to the source and to the result box, by anyone: while one stays
    // the same, so does that text. Nothing where the window keeps no such counts, and every
    // read must then be made afresh.
    virtual std::optional<std::uint64_t> sourceRevision() { return std::nullopt; }
    virtual std::optional<std::uint64_t> resultRevision() { return std::nullopt; }

    // The entry fields: the simplified and the traditional character being applied.
    virtual void setShownSimplified(std::string_view text) = 0;
    virtual void setShownTraditional(std::string_view text) = 0;
    virtual const std::string& shownSimplified() = 0;
    virtual const std::string& shownTraditional() = 0;
    virtual void clearEntryFields() = 0;

    virtual bool annotateChecked() = 0;
    virtual bool jtfChecked() = 0;
    virtual bool ftjChecked() = 0;

    // The lists shown in the dictionary tab.
    virtual const CharDictionary& dictionary() = 0;

    // Status panel 1; the empty text clears it.
    virtual void setStatus(std::string_view text) = 0;

    // Dispatches every message already waiting, which may run any other handler, then
    // returns. A request to end the program is only noted.
    virtual void pumpMessages() = 0;

    // A modal box with one OK button; timer ticks go on while it is open.
    virtual void showMessage(std::string_view text) = 0;
};

}  // namespace tesmadil
