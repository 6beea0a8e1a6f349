#pragma once

// The least a table-driven converter does for each character, in the fastest plain form of
// each job: one lookup of its final form, keyed by GBK code (lead << 8 | trail) or by BMP code
// point for UTF-8, and one store. No presence test and no checks. Where every form is as long
// as its character (GBK to GBK, not annotated) the table holds two bytes a code (128 KB, which
// stays in the caches); otherwise a slot of 4 or 8 bytes, the form with its length in the
// last byte, copied whole and the output advanced by the length. The minimal converter runs it
// over pieces of a file; the benchmark over a text in memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tesmadil::bench {

class MinimalTable {
  public:
    // forms: every key's final form, 65,536 of them.
    static MinimalTable make(const std::vector<std::string>& forms, bool utf8) {
        MinimalTable table;
        table.utf8_ = utf8;
        std::size_t longest = 0;
        table.sameLength_ = !utf8;
        for (unsigned key = 0; key < 65536; ++key) {
            const std::size_t length = forms[key].size();
            longest = length > longest ? length : longest;
            const std::size_t own = key < 0x100 ? 1 : 2;
            if (key < 0x100 ? !(length == 1 && static_cast<unsigned char>(forms[key][0]) == key)
                            : length != own)
                table.sameLength_ = false;
            const std::size_t keyBytes = utf8 ? (key < 0x80 ? 1 : key < 0x800 ? 2 : 3)
                                              : (key < 0x100 ? 1 : 2);
            const std::size_t g = (length + keyBytes - 1) / keyBytes;
            table.growth_ = g > table.growth_ ? g : table.growth_;
        }
        table.width_ = longest <= 3 ? 4 : 8;
        if (table.sameLength_) {
            table.pairs_.resize(65536);
            for (unsigned key = 0x100; key < 65536; ++key)
                std::memcpy(&table.pairs_[key], forms[key].data(), 2);
        } else {
            table.slots_.resize(65536 * table.width_);
            for (unsigned key = 0; key < 65536; ++key) {
                unsigned char* slot = &table.slots_[key * table.width_];
                if (forms[key].size() < table.width_) {
                    std::memcpy(slot, forms[key].data(), forms[key].size());
                    slot[table.width_ - 1] = static_cast<unsigned char>(forms[key].size());
                } else {
                    // Longer than a slot (a few annotated chains): the slot says where it is.
                    const auto index = static_cast<std::uint32_t>(table.long_.size());
                    table.long_.push_back(forms[key]);
                    std::memcpy(slot, &index, sizeof index);
                    slot[table.width_ - 1] = kLong;
                }
            }
        }
        return table;
    }

    // Output bytes a piece may need, for each input byte, and slack after.
    std::size_t growth() const { return growth_; }
    static constexpr std::size_t kSlack = 8;

    // Converts [p, end) into `o` and returns the end of what was written; `p` is left at the
    // first character that does not fit whole before `end` unless `last`.
    char* walk(const unsigned char*& p, const unsigned char* end, char* o, bool last) const {
        if (sameLength_) return walkSameLength(p, end, o, last);
        if (width_ == 4) return utf8_ ? walkUtf8<4>(p, end, o, last) : walkSlots<4>(p, end, o, last);
        return utf8_ ? walkUtf8<8>(p, end, o, last) : walkSlots<8>(p, end, o, last);
    }

  private:
    char* walkSameLength(const unsigned char*& p, const unsigned char* end, char* o,
                         bool last) const {
        const std::uint16_t* const pairs = pairs_.data();
        while (p < end) {
            const unsigned c = *p;
            if (c - 0x81u < 0x7Eu) {
                if (end - p < 2) {
                    if (!last) break;
                    *o++ = static_cast<char>(c);
                    ++p;
                    continue;
                }
                std::memcpy(o, &pairs[c << 8 | p[1]], 2);
                o += 2;
                p += 2;
            } else {
                *o++ = static_cast<char>(c);
                ++p;
            }
        }
        return o;
    }

    // One slot's form written at `o`: the whole slot copied, the output advanced by the form.
    template <std::size_t W>
    char* put(const unsigned char* slot, char* o) const {
        std::memcpy(o, slot, W);
        if (slot[W - 1] != kLong) [[likely]]
            return o + slot[W - 1];
        std::uint32_t index;
        std::memcpy(&index, slot, sizeof index);
        std::memcpy(o, long_[index].data(), long_[index].size());
        return o + long_[index].size();
    }

    template <std::size_t W>
    char* walkSlots(const unsigned char*& p, const unsigned char* end, char* o, bool last) const {
        const unsigned char* const slots = slots_.data();
        while (p < end) {
            unsigned key = *p;
            std::size_t length = 1;
            if (key - 0x81u < 0x7Eu) {
                if (end - p < 2) {
                    if (!last) break;
                } else {
                    key = key << 8 | p[1];
                    length = 2;
                }
            }
            o = put<W>(slots + key * W, o);
            p += length;
        }
        return o;
    }

    template <std::size_t W>
    char* walkUtf8(const unsigned char*& p, const unsigned char* end, char* o, bool last) const {
        const unsigned char* const slots = slots_.data();
        while (p < end) {
            unsigned key = *p;
            std::size_t length = 1;
            if (key >= 0x80) {
                length = key >= 0xF0 ? 4 : key >= 0xE0 ? 3 : 2;
                if (end - p < static_cast<std::ptrdiff_t>(length) && !last) break;
                if (length == 4) {
                    std::memcpy(o, p, 4);
                    o += 4;
                    p += 4;
                    continue;
                }
                key = length == 2 ? (key & 0x1F) << 6 | (p[1] & 0x3F)
                                  : (key & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            }
            o = put<W>(slots + key * W, o);
            p += length;
        }
        return o;
    }

    bool utf8_ = false, sameLength_ = false;
    std::size_t width_ = 0, growth_ = 1;
    std::vector<std::uint16_t> pairs_;
    std::vector<unsigned char> slots_;
    static constexpr unsigned char kLong = 0xFF;
    std::vector<std::string> long_;
};

}  // namespace tesmadil::bench
