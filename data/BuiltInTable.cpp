#include "data/BuiltInTable.h"

#include "data/PreparedTable.h"

namespace tesmadil {
namespace {

std::vector<std::string> strings(std::span<const std::string_view> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

}  // namespace

const CharDictionary& builtInTable() {
    // From the lists as the build split them, with the forms it worked out from them: a program
    // that converts one short text spends most of its time otherwise on splitting and working out.
    static const CharDictionary table = [] {
        CharDictionary lists(strings(preparedSimplified()), strings(preparedTraditional()));
        lists.setPrepared(&preparedForms());
        return lists;
    }();
    return table;
}

}  // namespace tesmadil
