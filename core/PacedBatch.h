#pragma once

#include "core/BatchWindow.h"
#include "core/Direction.h"

namespace tesmadil {

// The paced batch: one dictionary entry per timer tick. Its only state lives in the window,
// the cursor's text and the timer; the two counts below keep steps from piling up.
class PacedBatch {
  public:
    explicit PacedBatch(BatchWindow& window) : window_(window) {}

    // "开始转换(大量)": start over from entry 0 on a fresh copy of the source.
    void startClick();
    // A tick advances the cursor by one, which runs numChange through the change event.
    void TimerTimer();
    // The cursor changed: apply the entry at the cursor, or complete at the dictionary size.
    void numChange();
    void Big_JTOF() { step(Direction::JTF); }
    void Big_FTOJ() { step(Direction::FTJ); }
    // "停止": the timer stops, the partial result and the cursor stay.
    void ButtonstupClick();

  private:
    void step(Direction direction);

    BatchWindow& window_;
    // A step pumps messages before it reads the cursor. A tick handled there would advance
    // the cursor and run the next step inside this one, which would then apply the advanced
    // entry a second time and never its own; such a tick is dropped instead.
    int stepDepth_ = 0;
    // Steps fail on every tick when the lists are broken, and ticks go on while a message box
    // is open; one failure box at a time is enough, further failures show none meanwhile.
    int failureBoxesOpen_ = 0;
};

}  // namespace tesmadil
