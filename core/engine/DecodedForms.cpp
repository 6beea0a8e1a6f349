#include "core/engine/DecodedForms.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/engine/FinalForm.h"
#include "core/engine/RoomToWrite.h"
#include "core/engine/SameLengthUtf8.h"
#include "core/kernels/Utf8Steps.h"

namespace tesmadil {

DecodedForms::DecodedForms(TextEncoding output, bool annotate)
    : output_(output), annotate_(annotate) {}

void DecodedForms::use(const CharExpansion* expansion) {
    // Every table made again, empty, at the first character that needs it: the forms worked out
    // hang on the pass. ASCII that the pass leaves alone is copied as it is wherever the output
    // encoding writes ASCII so.
    const std::vector<std::uint32_t>* const stops = stops_;
    *this = DecodedForms(output_, annotate_);
    stops_ = stops;
    expansion_ = expansion;
    bool asciiSame = output_ != TextEncoding::Utf16Le && output_ != TextEncoding::Utf16Be;
    for (unsigned c = 0; c < 0x80 && asciiSame && expansion; ++c)
        asciiSame = expansion->leavesAlone(c);
    asciiSame_ = asciiSame;
}

void DecodedForms::cannotWrite(std::uint32_t cp, std::uint64_t offset) const {
    throwCannotWrite(cp, offset, output_);
}

void DecodedForms::write(std::uint32_t cp, std::uint64_t offset, std::string& out) {
    const TextEncoding output = output_;
    scratch_.clear();
    // Only GBK's characters are in the table; any other goes out as it came in.
    if (cp >= 0x80 && (!encodeChar(TextEncoding::Gbk, cp, scratch_) || scratch_.size() != 2)) {
        if (!encodeChar(output, cp, out)) cannotWrite(cp, offset);
        return;
    }
    if (cp < 0x80) scratch_.assign(1, static_cast<char>(cp));
    const unsigned code = cp < 0x80 ? cp
                                    : static_cast<unsigned char>(scratch_[0]) << 8 |
                                          static_cast<unsigned char>(scratch_[1]);
    // Made at the first character, so that an empty text costs nothing here.
    formAt_.make();
    std::uint32_t at = ~formAt_[code];
    if (at == kUnknownForm) {
        const std::size_t start = formArena_.size();
        std::uint32_t failing = 0;
        const bool writable = appendFinalForm(*expansion_, cp, output, formArena_, failing);
        const std::size_t length = formArena_.size() - start;
        // The quick walks keep 64 bytes of room; a longer form is worked out each time.
        if (!writable || length > 48 || start > 0xFFFFFF) {
            formArena_.resize(start);
            unwritable_[code] = writable ? 0 : failing;
            at = writable ? kLongForm : kUnwritableForm;
        } else {
            at = static_cast<std::uint32_t>(start) << 8 | static_cast<std::uint32_t>(length);
        }
        formAt_[code] = ~at;
    }
    if (at == kUnwritableForm) cannotWrite(unwritable_[code], offset);
    if (at == kLongForm) {
        // Longer than a slot holds (only odd dictionaries make such forms): worked out each time.
        std::uint32_t failing = 0;
        appendFinalForm(*expansion_, cp, output, out, failing);
        return;
    }
    out.append(formArena_, at >> 8, at & 0xFF);
}

// A quick walk's way out for one character: its final form by the general rule, written at
// `used` in `out` with room kept for `more` bytes after it; returns the new end.
std::size_t DecodedForms::appendForm(std::uint32_t cp, std::uint64_t offset, std::string& out,
                                          std::size_t used, std::size_t more) {
    scratchOut_.clear();
    write(cp, offset, scratchOut_);
    if (out.size() - used < scratchOut_.size() + 64)
        makeRoomToWrite(out, used + scratchOut_.size() + more + 64);
    std::memcpy(out.data() + used, scratchOut_.data(), scratchOut_.size());
    return used + scratchOut_.size();
}

// GBK in, another encoding out: the characters are their own table codes, so each final form
// is found by the two bytes. Stops where the general walk must take over (a character cut at the
// end, the euro byte, bytes that are no character); returns the bytes taken.
std::size_t DecodedForms::walkGbk(std::string_view piece, std::uint64_t base, std::string& out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    std::size_t used = out.size();
    makeRoomToWrite(out, used + 2 * piece.size() + 64);
    byGbkCode_.forms.make();
    const QuickForm* const quick = byGbkCode_.forms.data();
    while (p < end) {
        if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
        {
            // The common characters, with the output's room in registers (a write through
            // out.data() would make the string be read again at each step): ASCII left as it is,
            // and characters whose form is known and short.
            char* const room = out.data();
            const std::size_t roomEnd = out.size() - 64;
            const bool ascii = asciiSame_;
            while (end - p >= 2 && used <= roomEnd) {
                const unsigned lead = *p;
                if (lead < 0x80) {
                    if (!ascii) break;
                    room[used++] = static_cast<char>(lead);
                    ++p;
                    continue;
                }
                if (lead - 0x81u >= 0x7Eu) break;
                const QuickForm form = quick[lead << 8 | p[1]];
                std::memcpy(room + used, &form, sizeof form);  // one byte more, overwritten
                p += 2;
                // A length the branch foresees (three, for a Chinese character in UTF-8), so that
                // the next write need not wait for this form to be read.
                if (form.length == 3) [[likely]] {
                    used += 3;
                    continue;
                }
                if (form.length - 1u >= 3u) {
                    p -= 2;
                    break;
                }
                used += form.length;
            }
        }
        if (p >= end) break;
        if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
        const unsigned c = *p;
        if (c < 0x80 && asciiSame_) {
            out[used++] = static_cast<char>(c);
            ++p;
            continue;
        }
        if (c < 0x81 || c == 0xFF || end - p < 2) break;
        const unsigned code = c << 8 | p[1];
        QuickForm form = quick[code];
        if (form.length - 1u < 3u) {
            std::memcpy(out.data() + used, &form, sizeof form);  // one byte more, overwritten
            used += form.length;
            p += 2;
            continue;
        }
        const std::uint64_t offset = base + static_cast<std::uint64_t>(p - begin);
        if (form.length == 0) {
            const DecodedChar decoded = decodeChar(
                TextEncoding::Gbk,
                std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
            if (decoded.status != DecodedChar::Ok) break;
            form = learnQuickForm(byGbkCode_, code, decoded.codePoint, offset);
        }
        if (form.length == kQuickStop) break;
        char* o = out.data() + used;
        if (writeQuick(byGbkCode_, form, code, o)) {
            used = static_cast<std::size_t>(o - out.data());
        } else {
            const DecodedChar decoded = decodeChar(
                TextEncoding::Gbk,
                std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
            used = appendForm(decoded.codePoint, offset, out, used, 2 * static_cast<std::size_t>(end - p));
        }
        p += 2;
    }
    out.resize(used);
    return static_cast<std::size_t>(p - begin);
}

// The common case on its own: UTF-8 in, each BMP character's final form in the output encoding
// looked up by its code point once worked out. Stops before a character cut at the piece's end
// (or anything else unusual), for the general walk to take over; returns the bytes taken.
std::size_t DecodedForms::walkUtf8(std::string_view piece, std::uint64_t base, std::string& out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    std::size_t used = out.size();
    makeRoomToWrite(out, used + piece.size() + 64);
    byCodePoint_.forms.make();
    static_assert(sizeof(QuickForm) == 4);
    // UTF-8 out with ASCII as it is, and no form longer than its character as a rule: whole
    // blocks of such characters at once; after a block they cannot take, a character at a time
    // for a block's length.
    const bool blocks = asciiSame_ && !annotate_ && output_ == TextEncoding::Utf8 &&
                        sameLengthUtf8BlocksAvailable();
    const unsigned char* byCharacterUntil = p;
    while (p < end) {
        if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
        walkKnownUtf8(p, end, used, out, blocks, byCharacterUntil);
        if (p >= end || !convertOneUtf8Char(p, begin, end, base, used, out)) break;
    }
    out.resize(used);
    return static_cast<std::size_t>(p - begin);
}

// A run of three-byte characters whose forms are known and short, and of ASCII left as it is,
// up to the first that is not, or the room's end. UTF-8 out, the forms are three bytes too, and
// the walk keeps a fixed step, which lets the processor run several characters at once. A
// surrogate is not looked for: its form is never known, which ends the run, and the general
// walk refuses it.
void DecodedForms::walkKnownUtf8(const unsigned char*& p, const unsigned char* end,
                                      std::size_t& used, std::string& out, bool blocks,
                                      const unsigned char*& byCharacterUntil) {
    const QuickForm* const quick = byCodePoint_.forms.data();
    char* const room = out.data();
    const std::size_t roomEnd = out.size() - 64;
    const bool ascii = asciiSame_;
    while (end - p >= 4 && used <= roomEnd) {
        if (blocks && p >= byCharacterUntil) {
            const std::size_t taken = sameLengthUtf8Blocks(
                p, std::min(static_cast<std::size_t>(end - p), out.size() - used - 64),
                room + used, reinterpret_cast<const unsigned char*>(quick));
            p += taken;
            used += taken;
            byCharacterUntil = p + 64;
            continue;
        }
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
        if ((w & 0x80u) == 0 && ascii) {
            room[used++] = static_cast<char>(w & 0x7Fu);
            ++p;
            continue;
        }
        if ((w & 0xC0C0F0u) != 0x8080E0u) break;
        const std::uint32_t cp = (w & 0x0Fu) << 12 | (w >> 2 & 0xFC0u) | (w >> 16 & 0x3Fu);
        if (cp < 0x800) break;  // overlong
        const QuickForm form = quick[cp];
        std::memcpy(room + used, &form, sizeof form);  // one byte more, overwritten
        if (form.length == 3) [[likely]] {
            used += 3;
            p += 3;
            continue;
        }
        if (form.length - 1u >= 2u) break;
        used += form.length;
        p += 3;
    }
}

// The character at `p`, which the run did not take, by its quick form where it has one, else
// by the general rule (its form learnt first). False where the general walk must go on from
// it: a character cut by the piece's end, bytes that are not valid, or a stop of the one reading.
bool DecodedForms::convertOneUtf8Char(const unsigned char*& p, const unsigned char* begin,
                                      const unsigned char* end, std::uint64_t base,
                                      std::size_t& used, std::string& out) {
    if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
    const QuickForm* const quick = byCodePoint_.forms.data();
    char* o = out.data() + used;
    std::uint32_t cp = *p;
    std::size_t length = 1;
    if (cp < 0x80 && asciiSame_) {
        *o = static_cast<char>(cp);
        ++used;
        ++p;
        return true;
    }
    if (cp >= 0x80) {
        length = kernels::shortUtf8(p, end, cp);
        if (length == 0) {
            const DecodedChar c = decodeChar(
                TextEncoding::Utf8, std::string_view(reinterpret_cast<const char*>(p),
                                                     static_cast<std::size_t>(end - p)));
            if (c.status != DecodedChar::Ok) return false;
            // Beyond the BMP: no character of the table, written as it is.
            used = appendForm(c.codePoint, base + static_cast<std::uint64_t>(p - begin),
                              out, used, static_cast<std::size_t>(end - p));
            p += c.length;
            return true;
        }
    }
    QuickForm form = quick[cp];
    if (form.length - 1u < 3u) {
        std::memcpy(o, &form, sizeof form);  // the bytes, and one more that is overwritten
        used += form.length;
        p += length;
        return true;
    }
    const std::uint64_t offset = base + static_cast<std::uint64_t>(p - begin);
    if (form.length == 0) form = learnQuickForm(byCodePoint_, cp, cp, offset);
    if (form.length == kQuickStop) return false;
    if (writeQuick(byCodePoint_, form, cp, o)) {
        used = static_cast<std::size_t>(o - out.data());
    } else {
        used = appendForm(cp, offset, out, used, static_cast<std::size_t>(end - p));
    }
    p += length;
    return true;
}

// Works out a BMP character's final form for the quick UTF-8 walk and keeps it; a character
// that cannot be written, or whose form is longer than the walk's room, keeps going by the
// general rule, which reports or writes it.
DecodedForms::QuickForm DecodedForms::learnQuickForm(QuickTable& table, unsigned key,
                                                               std::uint32_t cp,
                                                               std::uint64_t offset) {
    std::string bytes;
    QuickForm form;
    if (stops_ && std::find(stops_->begin(), stops_->end(), cp) != stops_->end()) {
        form.length = kQuickStop;  // the walk stops before it, for passStop()
        table.forms[key] = form;
        return form;
    }
    try {
        write(cp, offset, bytes);
    } catch (const EncodingError&) {
        form.length = kQuickGeneral;
        table.forms[key] = form;
        return form;
    }
    if (bytes.empty()) {
        form.length = kQuickEmpty;
    } else if (bytes.size() <= sizeof form.bytes) {
        std::memcpy(form.bytes, bytes.data(), bytes.size());
        form.length = static_cast<std::uint8_t>(bytes.size());
    } else if (bytes.size() <= 48 && table.arena.size() <= 0xFFFFFF) {
        table.longAt.make();
        table.longAt[key] = static_cast<std::uint32_t>(table.arena.size()) << 8 |
                            static_cast<std::uint32_t>(bytes.size());
        table.arena += bytes;
        form.length = kQuickLong;
    } else {
        form.length = kQuickGeneral;
    }
    table.forms[key] = form;
    return form;
}

bool DecodedForms::writeQuick(const QuickTable& table, QuickForm form, unsigned key, char*& o) {
    if (form.length - 1u < 3u) {
        std::memcpy(o, form.bytes, form.length);
        o += form.length;
    } else if (form.length == kQuickLong) {
        const std::uint32_t at = table.longAt[key];
        std::memcpy(o, table.arena.data() + (at >> 8), at & 0xFF);
        o += at & 0xFF;
    } else if (form.length != kQuickEmpty) {
        return false;
    }
    return true;
}

}  // namespace tesmadil
