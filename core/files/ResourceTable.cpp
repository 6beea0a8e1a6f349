/*
 * Built-in resources are found by a linear scan of the span. find returns the bytes of the first
 * entry whose name and type both match, so among duplicates the earliest wins; load throws
 * ResourceNotFoundError when find gives nothing.
 */
#include "core/files/ResourceTable.h"

#include <algorithm>

#include "core/Errors.h"

namespace tesmadil {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Only A to Z are folded, by adding 32 ('A' is 65, 'a' is 97). Every other byte, GBK or UTF-8
    // included, must match exactly, and no locale is used.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string_view> ResourceTable::find(std::string_view name,
                                                    std::string_view type) const {
    for (const Resource& resource : resources_) {
        if (equalsIgnoringCase(resource.name, name) && equalsIgnoringCase(resource.type, type)) {
            return resource.bytes;
        }
    }
    return std::nullopt;
}

std::string_view ResourceTable::load(std::string_view name, std::string_view type) const {
    if (auto bytes = find(name, type)) return *bytes;
    throw ResourceNotFoundError(std::string(name));
}

}  // namespace tesmadil
