#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/form/ConversionWindow.h"

namespace tesmadil {

// What the paced batch needs of the window besides the conversion operations: the hidden
// cursor field, the interval field and the timer.
class BatchWindow : public ConversionWindow {
  public:
    // The cursor's text. Writing a text different from the current one raises the cursor's
    // change event at once, inside the write, exactly once; writing the same text raises
    // nothing.
    virtual const std::string& cursorText() = 0;
    virtual void setCursorText(std::string_view text) = 0;

    virtual const std::string& intervalText() = 0;

    // Setting a different value restarts the timer's period; the same value changes nothing.
    // No tick comes while disabled or at interval 0.
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setTimerInterval(std::uint32_t milliseconds) = 0;
};

}  // namespace tesmadil
