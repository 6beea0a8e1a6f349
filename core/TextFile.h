#pragma once

#include <string>
#include <string_view>

#include "core/TextCodec.h"

namespace tesmadil {

// How a text file is written: its encoding, and whether it starts with a byte-order mark.
struct FileEncoding {
    TextEncoding encoding = TextEncoding::Gbk;
    bool byteOrderMark = false;
    // Line breaks as a lone LF, as the file had them (the boxes hold CR LF). Never for GBK,
    // whose files are written byte for byte.
    bool lineFeeds = false;
    friend bool operator==(const FileEncoding&, const FileEncoding&) = default;
};

// "GBK", "UTF-8", "UTF-8 BOM", "UTF-16LE", ...
std::string fileEncodingName(FileEncoding encoding);

// A file's text as the window's boxes hold it: GBK bytes, and a character outside GBK as its
// four GB18030 bytes.
struct OpenedText {
    std::string text;
    FileEncoding encoding;
};

// A byte-order mark decides the encoding (UTF-8, UTF-16LE, UTF-16BE, GB18030); else a file that
// is valid UTF-8 and holds a character beyond ASCII is UTF-8; else the file is taken byte for
// byte, whatever its bytes, and is GBK (GB18030 when it is valid GB18030 and holds four-byte
// characters, which GBK could not write back). Throws EncodingError for a file whose mark
// promises an encoding that its bytes are not valid in.
OpenedText readTextFile(std::string_view bytes);

// The bytes of a box's text in the encoding; GBK is the text's own bytes, exactly. Throws Error
// naming the first character the encoding cannot hold (for GBK, one outside GBK), or the
// offset of bytes that are no character when another encoding is asked for.
std::string writeTextFile(std::string_view text, FileEncoding encoding);

}  // namespace tesmadil
