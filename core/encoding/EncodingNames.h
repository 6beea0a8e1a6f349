#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/encoding/TextCodec.h"

namespace tesmadil {

// What an encoding's name stands for, read as Python's codecs.lookup reads names, so that every
// front end (the converter's -e and -E, the Python package, the WebAssembly module) takes the
// same names and refuses the same ones.
struct NamedEncoding {
    enum Kind : std::uint8_t {
        Text,         // `encoding`
        Automatic,    // "auto": found from the text
        Utf16ByMark,  // "utf-16": the byte-order mark gives the order, little-endian without one
        Unsupported,  // a codec Python knows that the engine cannot read ("big5hkscs")
        Unknown,
    };
    Kind kind = Unknown;
    TextEncoding encoding = TextEncoding::Utf8;  // Text; for Utf16ByMark, the order without a mark
    std::string_view codec;  // the codec's own name ("utf_8", "gbk"), or "" when Unknown
};

// The name as codecs.lookup compares it: ASCII letters in either case; every run of characters
// other than letters, digits and '.' is one '_', and none is kept at either end ("UTF 8" and
// "-utf--8" are "utf_8", "g b k" is "g_b_k", which no codec is called). Non-ASCII names and NUL
// give "", which names nothing.
std::string normalizedEncodingName(std::string_view name);

// The encoding a name stands for: its codec's name or one of its aliases, as Python spells them.
NamedEncoding lookupEncodingName(std::string_view name);

// The names the engine reads, for messages: "'auto', 'gbk', 'gb18030', ..." ("'auto', " only
// where the text's encoding may be found from it).
std::string acceptedEncodingNames(bool withAuto);

// Why a name is refused, for messages: "unknown encoding 'klingon'" or "the encoding
// 'big5hkscs' is not supported", followed by what may be used instead.
std::string refusedEncodingMessage(std::string_view name, const NamedEncoding& named, bool withAuto);

// The order of a UTF-16 text named "utf-16": big-endian when it starts with FE FF, else
// little-endian (with FF FE, or with no mark, as Python's codec reads it on this platform).
TextEncoding utf16OrderOfMark(std::string_view start);

}  // namespace tesmadil
