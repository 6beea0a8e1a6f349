#pragma once

#include <cstdint>
#include <string_view>

#include "core/stream/PieceSource.h"

namespace tesmadil {

// A text held in memory, read as one piece (from where a rewind() put it).
class TextSource final : public PieceSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}

    bool read(std::string_view& piece) override {
        piece = text_.substr(at_);
        at_ = text_.size();
        return false;
    }
    bool rereadable() const override { return true; }
    void keepFrom(std::string_view) override {}
    void rewind(std::uint64_t offset) override { at_ = static_cast<std::size_t>(offset); }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace tesmadil
