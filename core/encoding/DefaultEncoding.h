#pragma once

#include <optional>
#include <string_view>

#include "core/encoding/TextCodec.h"

namespace tesmadil {

// Who hands over bytes without naming their encoding. Each front end keeps the default its
// users were promised: the converter finds a file's encoding, the C++ library and the
// WebAssembly module take UTF-8 (what a program's strings hold), and the Python package takes
// GBK (the program's own, which takes every byte string as it is).
enum class BytesCaller { Converter, Library, Python, WebAssembly };

// The encoding bytes are read in when their caller names none; none: found from the text.
std::optional<TextEncoding> defaultEncoding(BytesCaller caller);

// The same by the name the caller's users write ("auto", "utf-8", "gbk").
std::string_view defaultEncodingName(BytesCaller caller);

}  // namespace tesmadil
