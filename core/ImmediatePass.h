#pragma once

#include "core/ConversionWindow.h"
#include "core/Direction.h"

namespace tesmadil {

// The immediate conversion: the whole dictionary applied to the source text inside one
// handler, entry after entry, showing each entry and pumping messages before it.
class ImmediatePass {
  public:
    explicit ImmediatePass(ConversionWindow& window) : window_(window) {}

    void JTOF() { run(Direction::JTF); }
    void FTOJ() { run(Direction::FTJ); }

    // The button "开始转换(少量 1000字以下)": one pass in the checked direction, then the
    // completion text, also after a pass that failed.
    void ButtonhtopClick();

  private:
    void run(Direction direction);

    ConversionWindow& window_;
};

}  // namespace tesmadil
