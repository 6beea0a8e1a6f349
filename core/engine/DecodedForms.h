#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/encoding/TextCodec.h"
#include "core/engine/CharExpansion.h"
#include "core/engine/ZeroedTable.h"

namespace tesmadil {

// The decoded stream's output: each character of a decoded text written in the output encoding
// as its final form, which the one pass in use gives through the character's GBK bytes (the
// table's characters are GBK characters), worked out once per character and kept. The quick
// walks take UTF-8 and GBK input by those kept forms; a character they leave goes by write().
class DecodedForms {
  public:
    DecodedForms(TextEncoding output, bool annotate);

    // The one pass the forms come from (none: nullptr); forgets every form worked out.
    void use(const CharExpansion* expansion);
    const CharExpansion* expansion() const { return expansion_; }
    // The characters the quick walks stop before, for the caller to take (a one reading's
    // stops), as the caller keeps them; none when null or empty.
    void stopBefore(const std::vector<std::uint32_t>* stops) { stops_ = stops; }

    // Appends the final form of `cp`, the character at input offset `offset`. Throws
    // EncodingError where the output encoding cannot hold it.
    void write(std::uint32_t cp, std::uint64_t offset, std::string& out);
    // The quick walks, from a piece whose first byte is at input offset `base`: append what
    // they take to `out` and return the bytes taken. They stop before a character cut at the
    // piece's end, bytes that are no character, a stop, or anything else the general walk
    // must take.
    std::size_t walkUtf8(std::string_view piece, std::uint64_t base, std::string& out);
    std::size_t walkGbk(std::string_view piece, std::uint64_t base, std::string& out);

  private:
    // A form for the quick walks: up to three bytes and their length.
    struct QuickForm {
        char bytes[3];
        std::uint8_t length = 0;  // 0: not yet known
    };
    static constexpr std::uint8_t kQuickLong = 0xFE, kQuickEmpty = 0xFD, kQuickGeneral = 0xFC,
                                  kQuickStop = 0xFB;
    struct QuickTable {
        ZeroedTable<QuickForm> forms;
        ZeroedTable<std::uint32_t> longAt;  // offset << 8 | length in arena
        std::string arena;
    };
    static constexpr std::uint32_t kUnknownForm = 0xFFFFFFFF, kUnwritableForm = 0xFFFFFFFE,
                                   kLongForm = 0xFFFFFFFD;

    // Inlined: the walk's inner loop, as fast as when it was written in place.
    [[gnu::always_inline]] inline void walkKnownUtf8(const unsigned char*& p,
                                                     const unsigned char* end, std::size_t& used,
                                                     std::string& out, bool blocks,
                                                     const unsigned char*& byCharacterUntil);
    bool convertOneUtf8Char(const unsigned char*& p, const unsigned char* begin,
                            const unsigned char* end, std::uint64_t base, std::size_t& used,
                            std::string& out);
    std::size_t appendForm(std::uint32_t cp, std::uint64_t offset, std::string& out,
                           std::size_t used, std::size_t more);
    QuickForm learnQuickForm(QuickTable& table, unsigned key, std::uint32_t cp,
                             std::uint64_t offset);
    // Writes the form a quick table gives at `o` (room kept); false when the general rule must.
    static bool writeQuick(const QuickTable& table, QuickForm form, unsigned key, char*& o);
    [[noreturn]] void cannotWrite(std::uint32_t cp, std::uint64_t offset) const;

    TextEncoding output_;
    bool annotate_;
    const CharExpansion* expansion_ = nullptr;
    const std::vector<std::uint32_t>* stops_ = nullptr;
    // By GBK code: where in formArena_ (offset << 8 | length), or one of the marks above; kept
    // inverted, so that the table starts as all unknown.
    ZeroedTable<std::uint32_t> formAt_;
    std::string formArena_;
    std::unordered_map<unsigned, std::uint32_t> unwritable_;  // the character that fails
    bool asciiSame_ = false;
    // The same by BMP code point, for UTF-8 input: four bytes a character, so that the common
    // forms (up to three bytes) are copied with one store and a text's characters stay in the
    // nearest caches; longer forms lie in the table's arena. The same kind of table keyed by
    // GBK code serves GBK in, another encoding out.
    QuickTable byCodePoint_, byGbkCode_;
    std::string scratch_, scratchOut_;
};

}  // namespace tesmadil
