#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Errors.h"

namespace tesmadil {

// The encodings a text may come in and go out in besides the window's GBK.
enum class TextEncoding { Gbk, Gb18030, Utf8, Utf16Le, Utf16Be, Big5 };
inline constexpr std::size_t kEncodingCount = 6;

// The name users know the encoding by, as messages give it: "GBK", "UTF-8", "UTF-16LE", ...
std::string_view encodingName(TextEncoding encoding);

// A text that is not valid in the encoding it was said to be in; the message names the
// encoding and the offset of the first byte that is not.
class EncodingError : public Error {
  public:
    EncodingError(std::string_view encoding, std::uint64_t offset);
    // Another text about the byte at the offset.
    static EncodingError about(const std::string& message, std::uint64_t offset) {
        return EncodingError(message, offset, 0);
    }
    std::uint64_t offset() const { return offset_; }

  private:
    EncodingError(const std::string& message, std::uint64_t offset, int)
        : Error(message), offset_(offset) {}
    std::uint64_t offset_;
};

// One character read from the start of `bytes`.
struct DecodedChar {
    enum Status : std::uint8_t { Ok, Incomplete, Invalid } status;
    std::uint8_t length;       // bytes taken, when Ok
    std::uint32_t codePoint;
};

// Reads one character. Incomplete: the bytes end inside a character that may go on in the next
// piece. GBK reads as code page 936; bytes that are no GBK character are Invalid here (the
// byte-exact GBK conversion never decodes).
DecodedChar decodeChar(TextEncoding encoding, std::string_view bytes);

// Appends the character in the encoding; false when the encoding cannot hold it.
bool encodeChar(TextEncoding encoding, std::uint32_t codePoint, std::string& out);

// GB18030's spelling of every BMP code point, for walks that look characters up by the million:
// below 0x80 the byte itself, up to 0xFFFF two bytes (lead << 8 | trail), 0x80000000 | the
// linear index for four bytes, 0xFFFFFFFF for none (the surrogates).
const std::uint32_t* gb18030BmpSpellings();

// Every BMP code point's two-byte GBK code (lead << 8 | trail), the key of the table's forms;
// 0 for those that have none (ASCII among them, and the euro sign, one byte in GBK).
const std::uint16_t* gbkCodesOfBmp();

// The byte-order mark of the encoding, or "" for those that have none.
std::string_view byteOrderMark(TextEncoding encoding);

// The encoding whose byte-order mark the text starts with (UTF-8, UTF-16LE, UTF-16BE or
// GB18030's 84 31 95 33); nothing when it starts with none, or is too short yet to tell.
std::optional<TextEncoding> encodingOfMark(std::string_view start);

}  // namespace tesmadil
