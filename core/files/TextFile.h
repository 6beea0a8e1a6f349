#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/TextCodec.h"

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
    // Why the file was taken as GBK byte for byte though that may be wrong (its encoding could
    // not be told from it); empty when it was clear.
    std::string notice;
    // Taken as GBK byte for byte though some of its bytes are no GBK character: they are kept
    // as they are, and shown as U+FFFD where the text is shown as Unicode.
    bool strayBytes = false;
};

// The encoding found from the file (EncodingDetector): a byte-order mark, else the reading
// most likely as Chinese text. GBK is taken byte for byte, as are files whose encoding cannot
// be told, or that are GBK with bytes that are no character: these are GBK, and the notice
// says which encodings they may be in. GB18030 with four-byte characters, which GBK could not
// write back, is likewise taken as it is. Throws EncodingError for a file that is plainly in
// another encoding but not valid in it (a mark that promises what the bytes are not, UTF-8
// with a byte lost).
OpenedText readTextFile(std::string_view bytes);

// How a text is saved in `chosen` when it came from a file opened as `opened` (none: it was
// typed): with a byte-order mark when `mark` says so, else when the file had one in the same
// encoding, and always in UTF-16; with LF alone between the lines as the file had them, in any
// encoding but GBK (whose files are the box's bytes).
FileEncoding savedFileEncoding(TextEncoding chosen, std::optional<bool> mark,
                               const std::optional<FileEncoding>& opened);

// The bytes of a box's text in the encoding; GBK is the text's own bytes, exactly. Throws Error
// naming the first character the encoding cannot hold (for GBK, one outside GBK), or the
// offset of bytes that are no character when another encoding is asked for.
std::string writeTextFile(std::string_view text, FileEncoding encoding);

}  // namespace tesmadil
