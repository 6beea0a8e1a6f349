#pragma once

#include <string>
#include <string_view>

#include "core/stream/PieceSink.h"

namespace tesmadil {

// A converted text appended to a string, which its owner cuts back on a failure: so it can
// always be taken back.
class StringSink final : public PieceSink {
  public:
    explicit StringSink(std::string& out) : out_(out) {}

    void open() override {}
    bool undoable() const override { return true; }
    void write(std::string_view bytes) override { out_.append(bytes); }

  private:
    std::string& out_;
};

}  // namespace tesmadil
