#pragma once

// The least a table-driven converter does for each character, in the plainest strong form of
// each job: one lookup of its final form, keyed by GBK code (lead << 8 | trail) or by BMP code
// point for UTF-8, and one store, in one walk with a branch on each character's length (which
// prose, whose ASCII is mostly line breaks, predicts well). No presence test and no checks.
// Where every form is as long as its character (GBK to GBK, not annotated) the table holds two
// bytes a code (128 KB, which stays in the caches) and one-byte characters are written as they
// are; otherwise fixed slots of 4, 8 or 16 bytes, the form with its length in the last byte,
// copied whole and the output advanced by the length, with no escape branch (a form too long
// for a 16-byte slot, which no table here has, would go to a list of its own).
// The table is kept as one image of bytes, so that the minimal converter starts by reading it
// whole with one read: its start-up is the simplest program's.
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
        Header header{};
        header.utf8 = utf8;
        header.sameLength = !utf8;
        header.growth = 1;
        std::size_t longest = 0;
        for (unsigned key = 0; key < 65536; ++key) {
            const std::size_t length = forms[key].size();
            longest = length > longest ? length : longest;
            const std::size_t own = key < 0x100 ? 1 : 2;
            if (key < 0x100 ? !(length == 1 && static_cast<unsigned char>(forms[key][0]) == key)
                            : length != own)
                header.sameLength = false;
            const std::size_t keyBytes = utf8 ? (key < 0x80 ? 1 : key < 0x800 ? 2 : 3)
                                              : (key < 0x100 ? 1 : 2);
            const std::size_t g = (length + keyBytes - 1) / keyBytes;
            header.growth = g > header.growth ? static_cast<std::uint32_t>(g) : header.growth;
        }
        header.width = header.sameLength ? 2 : longest <= 3 ? 4 : longest <= 7 ? 8 : 16;
        std::string image(sizeof header + 65536 * std::size_t{header.width}, '\0');
        unsigned char* const slots = reinterpret_cast<unsigned char*>(image.data()) + sizeof header;
        std::string longForms;
        for (unsigned key = 0; key < 65536; ++key) {
            unsigned char* slot = slots + std::size_t{key} * header.width;
            const std::string& form = forms[key];
            if (header.sameLength) {
                if (key >= 0x100) std::memcpy(slot, form.data(), 2);
            } else if (form.size() < header.width) {
                std::memcpy(slot, form.data(), form.size());
                slot[header.width - 1] = static_cast<unsigned char>(form.size());
            } else {
                // Too long for a slot: the slot says where in the list it is.
                const auto at = static_cast<std::uint32_t>(longForms.size());
                longForms += static_cast<char>(form.size() & 0xFF);
                longForms += static_cast<char>(form.size() >> 8);
                longForms += form;
                std::memcpy(slot, &at, sizeof at);
                slot[header.width - 1] = kLong;
                header.hasLong = true;
            }
            if (!header.sameLength && key < 0x80 && !(form.size() == 1 && form[0] == char(key)))
                header.asciiChanges = true;
        }
        std::memcpy(image.data(), &header, sizeof header);
        image += longForms;
        return fromImage(std::move(image));
    }

    // The table from the bytes image() gave; the walks read it where it lies.
    static MinimalTable fromImage(std::string image) {
        MinimalTable table;
        table.image_ = std::move(image);
        std::memcpy(&table.header_, table.image_.data(), sizeof table.header_);
        return table;
    }
    const std::string& image() const { return image_; }

    // Output bytes a piece may need, for each input byte, and slack after.
    std::size_t growth() const { return header_.growth; }
    static constexpr std::size_t kSlack = 16;

    // Converts [p, end) into `o` and returns the end of what was written; `p` is left at the
    // first character that does not fit whole before `end` unless `last`.
    char* walk(const unsigned char*& p, const unsigned char* end, char* o, bool last) const {
        if (header_.sameLength) return walkSameLength(p, end, o, last);
        switch (header_.width) {
            case 4: return header_.utf8 ? walkUtf8<4>(p, end, o, last) : walkSlots<4>(p, end, o, last);
            case 8: return header_.utf8 ? walkUtf8<8>(p, end, o, last) : walkSlots<8>(p, end, o, last);
            default: return header_.utf8 ? walkUtf8<16>(p, end, o, last) : walkSlots<16>(p, end, o, last);
        }
    }

  private:
    struct Header {
        std::uint32_t width, growth;
        bool utf8, sameLength, hasLong, asciiChanges;
    };

    char* walkSameLength(const unsigned char*& p, const unsigned char* end, char* o,
                         bool last) const {
        const auto* const pairs = slots();
        while (p < end) {
            const unsigned c = *p;
            if (c - 0x81u < 0x7Eu) {
                if (end - p < 2) {
                    if (!last) break;
                    *o++ = static_cast<char>(c);
                    ++p;
                    continue;
                }
                std::memcpy(o, pairs + 2 * (c << 8 | p[1]), 2);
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
        if (!header_.hasLong || slot[W - 1] != kLong) [[likely]]
            return o + slot[W - 1];
        std::uint32_t at;
        std::memcpy(&at, slot, sizeof at);
        const unsigned char* const forms = longForms();
        const std::size_t length = forms[at] | std::size_t{forms[at + 1]} << 8;
        std::memcpy(o, forms + at + 2, length);
        return o + length;
    }

    template <std::size_t W>
    char* walkSlots(const unsigned char*& p, const unsigned char* end, char* o, bool last) const {
        const unsigned char* const slots = this->slots();
        const bool asciiAsIs = !header_.asciiChanges;
        while (p < end) {
            const unsigned c = *p;
            if (c - 0x81u < 0x7Eu) {
                if (end - p < 2) {
                    if (!last) break;
                    o = put<W>(slots + c * W, o);
                    ++p;
                    continue;
                }
                o = put<W>(slots + (c << 8 | p[1]) * W, o);
                p += 2;
            } else if (c < 0x80 && asciiAsIs) {
                *o++ = static_cast<char>(c);
                ++p;
            } else {
                o = put<W>(slots + c * W, o);
                ++p;
            }
        }
        return o;
    }

    template <std::size_t W>
    char* walkUtf8(const unsigned char*& p, const unsigned char* end, char* o, bool last) const {
        const unsigned char* const slots = this->slots();
        const bool asciiAsIs = !header_.asciiChanges;
        while (p < end) {
            unsigned key = *p;
            if (key < 0x80 && asciiAsIs) {
                *o++ = static_cast<char>(key);
                ++p;
                continue;
            }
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

    static constexpr unsigned char kLong = 0xFF;
    std::string image_;
    Header header_{};
    // Where the slots and the long forms lie in the image.
    const unsigned char* slots() const {
        return reinterpret_cast<const unsigned char*>(image_.data()) + sizeof(Header);
    }
    const unsigned char* longForms() const { return slots() + 65536 * std::size_t{header_.width}; }
};

}  // namespace tesmadil::bench
