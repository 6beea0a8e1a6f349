#pragma once

#include "core/form/BatchWindow.h"
#include "core/engine/Direction.h"

namespace tesmadil {

// The paced batch: one dictionary entry per timer tick. Its state lives in the window, the
// cursor's text and the timer; what is kept here only keeps steps from piling up, from
// outliving a stop or a new start, and completion from being claimed after a failure.
class PacedBatch {
  public:
    explicit PacedBatch(BatchWindow& window) : window_(window) {}

    // "开始转换(大量)": start over from entry 0 on a fresh copy of the source. Entry 0 is
    // applied at once, also when the cursor already reads "0" (after a stop before the first
    // tick). A batch that completes right there (an empty dictionary) starts no timer.
    void startClick();
    // A tick advances the cursor by one, which runs numChange through the change event.
    void TimerTimer();
    // The cursor changed: apply the entry at the cursor, or complete at the dictionary size.
    void numChange();
    void Big_JTOF() { step(Direction::JTF); }
    void Big_FTOJ() { step(Direction::FTJ); }
    // "停止": the timer stops, the partial result and the cursor stay. A step that is pumping
    // messages meanwhile applies nothing more.
    void ButtonstupClick();

    // Whether a step is under way (this call is inside its message pump).
    bool stepping() const { return stepDepth_ > 0; }

  private:
    void step(Direction direction);
    bool complete();

    BatchWindow& window_;
    // A step pumps messages before it reads the cursor. A tick handled there would advance
    // the cursor and run the next step inside this one, which would then apply the advanced
    // entry a second time and never its own; such a tick is dropped instead.
    int stepDepth_ = 0;
    // Steps fail on every tick when the lists are broken, and ticks go on while a message box
    // is open; one failure box at a time is enough, further failures show none meanwhile.
    int failureBoxesOpen_ = 0;
    // Counts starts and stops. A step that finds it changed after pumping messages belongs to
    // a batch that was stopped or started over meanwhile, and ends without applying its entry.
    unsigned run_ = 0;
    // Whether a step of the current batch failed: then its end is no completion.
    bool failed_ = false;
};

}  // namespace tesmadil
