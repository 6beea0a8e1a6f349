#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/CharDictionary.h"
#include "core/engine/Direction.h"

namespace tesmadil {

// The whole table applied to a text in one pass over it, with the result of convertEntryByEntry.
//
// Which entries apply is decided once, from the source text. When every entry that applies
// searches for exactly one character of the GBK walk and its replacement ends on a character
// boundary, the characters of the working text never merge or split, so each character goes
// its own way through the entries after the one that replaced it. Its final form is then
// worked out once per distinct character, and the text is converted by table lookup. The
// source is asked only about the entries whose character an earlier entry may write.
class CharExpansion {
  public:
    // Whether a searched string occurs in the source text; nothing when that is not known.
    using Occurs = std::function<std::optional<bool>(std::string_view)>;

    // Nothing when an entry that applies is not of that shape, or when `occurs` cannot tell
    // whether an entry applies: the entry-by-entry rule is needed then. Throws ListIndexError
    // when the traditional list is shorter than the simplified one, as that rule does.
    static std::optional<CharExpansion> build(const CharDictionary& dictionary, Direction direction,
                                              bool annotate, const Occurs& occurs);

    // A character the one pass changes, by its code (as formOf() takes it), and its final form.
    struct Change {
        unsigned code;
        std::string_view form;
    };
    // The one pass that changes these characters, in order of their codes, and leaves every
    // other as it is: what build() gives when it changes them so.
    static CharExpansion fromChanges(const std::vector<Change>& changes);

    // Every string build() may ask `occurs` about for this table, whatever the text; nothing
    // when there are more than `most`. Known before the text is read, so that a scan of the
    // text need look for these alone.
    static std::optional<std::vector<std::string>> askedStrings(const CharDictionary& dictionary,
                                                                Direction direction, bool annotate,
                                                                std::size_t most);

    // Appends the conversion of `piece`, which starts at a character start, to `out`, and
    // returns how many bytes it took. Unless `last`, a final lead byte is left for the next
    // piece, since it may take that piece's first byte with it.
    std::size_t convert(std::string_view piece, bool last, std::string& out) const;

    // Whether a piece's characters switch between one and two bytes seldom enough for the walk
    // with a branch on each character's length; otherwise it is walked without one. Either
    // walk gives the same bytes.
    static bool branchyWalkSuits(std::string_view piece);

    // Whether the form of one character (a code as formOf() takes it) is the character
    // itself: the table leaves it alone.
    bool leavesAlone(unsigned code) const {
        const std::string_view form = formOf(code);
        return code < 0x100 ? form.size() == 1 && static_cast<unsigned char>(form[0]) == code
                            : form.size() == 2 && static_cast<unsigned char>(form[0]) == code >> 8 &&
                                  static_cast<unsigned char>(form[1]) == (code & 0xFF);
    }

    // The final form of one character: a byte below 0x80 or a lone byte as its value, a
    // two-byte character as lead << 8 | trail.
    std::string_view formOf(unsigned code) const {
        if (!slots_) {
            // Every form as long as its character: in the two-byte table alone.
            return {reinterpret_cast<const char*>(&sameLengthTable_[code]), code < 0x100 ? 1u : 2u};
        }
        const Slot& slot = slots_[code];
        if (slot.length == kLong) {
            std::uint32_t index = 0;
            std::memcpy(&index, slot.bytes, sizeof index);
            return long_[index];
        }
        return {slot.bytes, slot.length};
    }

    // The codes of the characters build() worked a form out for (most of them changed), in
    // order of their codes.
    const std::vector<unsigned>& changedCodes() const { return changed_; }

    // The two-byte characters whose final form holds the two-byte character `watched` and is
    // not the character itself, each as its two bytes; nothing when a one-byte character's
    // form holds it, or when more than `most` do.
    std::optional<std::vector<std::string>> charactersHolding(std::string_view watched,
                                                              std::size_t most) const;

    CharExpansion(CharExpansion&&) noexcept = default;
    CharExpansion& operator=(CharExpansion&&) noexcept = default;
    CharExpansion(const CharExpansion& other);
    CharExpansion& operator=(const CharExpansion& other);

  private:
    // The replacement of one character, inline up to 7 bytes (an annotated form such as
    // "国(國) " is 7), so that a slot is one 8-byte copy and the table half a megabyte; length
    // kLong sends a longer one to long_.
    struct Slot {
        char bytes[7];
        std::uint8_t length;
    };
    static constexpr std::uint8_t kLong = 0xFF;

    CharExpansion() = default;
    // Every character its own form, in slots.
    void makeSlots();
    void setSlot(unsigned code, std::string_view expansion);
    // Where every form is as long as its character: the two-byte table, with no slots.
    void makeSameLengthTable(const std::vector<Change>& changes);
    // Writes a long form at `o`, making room for it and `remaining` more input bytes.
    char* appendLong(const Slot& slot, std::string& out, char* o, std::size_t remaining) const;
    // The walks through the slots, by convert(): with a branch on each character's length, up
    // to the piece's last byte; and without it, to the end.
    [[gnu::always_inline]] inline const unsigned char* slotsWithBranch(
        const unsigned char* in, const unsigned char* end, char*& o, std::string& out) const;
    [[gnu::always_inline]] inline const unsigned char* slotsToTheEnd(
        const unsigned char* in, const unsigned char* end, bool last, char*& o,
        std::string& out) const;

    // By character code (a byte, or lead << 8 | trail): 65,536 of them, made without clearing;
    // none where every form keeps its length.
    std::unique_ptr<Slot[]> slots_;
    std::vector<std::string> long_;
    std::vector<unsigned> changed_;  // the codes whose slot is not the character itself
    // Where every form keeps its length, each character's form in two bytes (a one-byte form
    // and a zero); none otherwise.
    std::unique_ptr<std::uint16_t[]> sameLengthTable_;
    std::size_t growth_ = 1;  // bound on bytes out per byte in, for inline slots
    bool sameLength_ = true;  // every character comes out as long as it went in
};

}  // namespace tesmadil
