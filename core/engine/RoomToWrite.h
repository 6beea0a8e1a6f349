#pragma once

#include <string>

namespace tesmadil {

// Makes a string `size` bytes long for the caller to write into, without clearing the new
// bytes first: the walks size their output for the longest form and then shrink it to what
// they wrote, and clearing several times the text's size on every piece cost them a good part
// of their time. The bytes added are to be written before they are read. (Where the library
// cannot do that, the string is resized as usual.)
inline void makeRoomToWrite(std::string& s, std::size_t size) {
#if defined(__cpp_lib_string_resize_and_overwrite)
    if (size > s.size()) {
        s.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
        return;
    }
#endif
    s.resize(size);
}

}  // namespace tesmadil
