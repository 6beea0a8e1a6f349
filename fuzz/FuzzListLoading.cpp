// List loading: items never hold a line break or a NUL, and joining them with CR LF gives
// back the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files/ListLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto items = tesmadil::splitListLines(bytes);
    std::string joined;
    std::size_t total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
        total += items[i].size();
        if (i > 0) joined += "\r\n";
        joined += items[i];
    }
    if (total > bytes.size()) std::abort();
    // A last empty item needs its break written out to be read again.
    if (!items.empty() && items.back().empty()) joined += "\r\n";
    if (tesmadil::splitListLines(joined) != items) std::abort();
    return 0;
}
