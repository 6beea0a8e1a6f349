#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/CharDictionary.h"
#include "core/engine/CharExpansion.h"
#include "core/engine/Direction.h"

namespace tesmadil {

// A table's one-pass forms, worked out when the program is built, so that a program starts by
// reading them instead of working them out from the lists: for each direction and annotation,
// the strings the table can ask a text about, and for each way they occur, what
// CharExpansion::build gives, as the characters it changes with their final forms. Each
// direction and annotation is one string of bytes, which describe() writes and the program
// carries as it carries its files.
class PreparedForms {
  public:
    // Asking about more strings than this (2^8 ways they occur) is not prepared for: the forms
    // are worked out from the lists then, as for any other table.
    static constexpr std::size_t kMostAsked = 8;

    // By direction (JTF first), then annotation (without first): what describe() wrote for each.
    explicit PreparedForms(std::array<std::string_view, 4> ways) : ways_(ways) {}

    // The bytes of one direction and annotation for a table (its own prepared forms unused).
    // Throws as CharExpansion::build does.
    static std::string describe(const CharDictionary& dictionary, Direction direction,
                                bool annotate);

    // What CharExpansion::askedStrings gives; nothing when that is not prepared.
    std::optional<std::optional<std::vector<std::string>>> askedStrings(Direction direction,
                                                                       bool annotate,
                                                                       std::size_t most) const;
    // What CharExpansion::build gives for a text of which `occurs` tells; nothing when that is
    // not prepared, or when `occurs` cannot tell whether one of the asked strings occurs.
    std::optional<std::optional<CharExpansion>> expansion(Direction direction, bool annotate,
                                                          const CharExpansion::Occurs& occurs) const;

  private:
    // The asked strings of a direction and annotation, and where the ways they occur start;
    // nothing when not prepared.
    struct Way {
        std::vector<std::string_view> asked;
        std::string_view forms;
    };
    std::optional<Way> way(Direction direction, bool annotate) const;

    std::array<std::string_view, 4> ways_;
};

}  // namespace tesmadil
