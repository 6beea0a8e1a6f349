#pragma once

#include "core/form/ConversionWindow.h"
#include "core/engine/Direction.h"

namespace tesmadil {

// The immediate conversion: the whole dictionary applied to the source text inside one
// handler, entry after entry, showing each entry and pumping messages before it.
class ImmediatePass {
  public:
    explicit ImmediatePass(ConversionWindow& window) : window_(window) {}

    // One pass; true when every entry was applied.
    bool JTOF() { return run(Direction::JTF); }
    bool FTOJ() { return run(Direction::FTJ); }

    // The button "开始转换(少量 1000字以下)": one pass in the checked direction, then the
    // completion text, only when the pass applied every entry. A click that arrives while the
    // pass pumps messages asks for the pass already running and is dropped: a pass nested in
    // another would convert the half-done result again.
    void ButtonhtopClick();

    // Whether a pass is under way (this call is inside its message pump).
    bool running() const { return running_; }

  private:
    bool run(Direction direction);
    long long runAhead(Direction direction, long long size);

    ConversionWindow& window_;
    bool running_ = false;
    long long pumpedFor_ = -1;  // the entry whose messages were pumped before the one-by-one walk
};

}  // namespace tesmadil
