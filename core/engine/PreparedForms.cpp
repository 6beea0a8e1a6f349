#include "core/engine/PreparedForms.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace tesmadil {
namespace {

// The bytes of a way, in order:
//   the count of asked strings (kNotPrepared: too many), then each as a length byte and bytes;
//   then for each way they occur, by the bits of the asked strings that occur (bit k: string
//   k): a byte, 0 when build gives nothing, else 1, a 4-byte count of changed characters, and
//   each changed character in order of its code as two bytes of code (high first), a 2-byte
//   length and its final form.
// Counts and lengths are little-endian.
constexpr unsigned char kNotPrepared = 0xFF;

void putNumber(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Reads the bytes of a way in order. The program made them itself, so they are not checked
// beyond staying inside them.
class Reading {
  public:
    explicit Reading(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t number(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(take(1)[0])) << (8 * i);
        return value;
    }
    std::string_view take(std::size_t n) {
        if (n > bytes_.size()) throw std::logic_error("the prepared forms are cut short");
        const std::string_view taken = bytes_.substr(0, n);
        bytes_.remove_prefix(n);
        return taken;
    }
    std::string_view rest() const { return bytes_; }

  private:
    std::string_view bytes_;
};

std::size_t wayIndex(Direction direction, bool annotate) {
    return (direction == Direction::JTF ? 0 : 2) + (annotate ? 1 : 0);
}

}  // namespace

std::string PreparedForms::describe(const CharDictionary& dictionary, Direction direction,
                                    bool annotate) {
    CharDictionary lists = dictionary;
    lists.setPrepared(nullptr);
    const auto asked = CharExpansion::askedStrings(lists, direction, annotate, kMostAsked);
    const bool fits = asked && std::all_of(asked->begin(), asked->end(), [](const std::string& x) {
        return x.size() < 256;
    });
    if (!fits) return std::string(1, static_cast<char>(kNotPrepared));
    std::string out;
    putNumber(out, static_cast<std::uint32_t>(asked->size()), 1);
    for (const std::string& x : *asked) {
        putNumber(out, static_cast<std::uint32_t>(x.size()), 1);
        out += x;
    }
    for (unsigned present = 0; present < 1u << asked->size(); ++present) {
        const auto occurs = [&](std::string_view x) -> std::optional<bool> {
            for (std::size_t k = 0; k < asked->size(); ++k) {
                if ((*asked)[k] == x) return (present >> k & 1) != 0;
            }
            return std::nullopt;
        };
        const auto expansion = CharExpansion::build(lists, direction, annotate, occurs);
        if (!expansion) {
            putNumber(out, 0, 1);
            continue;
        }
        putNumber(out, 1, 1);
        putNumber(out, static_cast<std::uint32_t>(expansion->changedCodes().size()), 4);
        for (const unsigned code : expansion->changedCodes()) {
            const std::string_view form = expansion->formOf(code);
            if (form.size() > 0xFFFF) return std::string(1, static_cast<char>(kNotPrepared));
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
            putNumber(out, static_cast<std::uint32_t>(form.size()), 2);
            out += form;
        }
    }
    return out;
}

std::optional<PreparedForms::Way> PreparedForms::way(Direction direction, bool annotate) const {
    const std::string_view bytes = ways_[wayIndex(direction, annotate)];
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) == kNotPrepared) return std::nullopt;
    Reading reading(bytes);
    Way way;
    const std::uint32_t count = reading.number(1);
    for (std::uint32_t k = 0; k < count; ++k)
        way.asked.push_back(reading.take(reading.number(1)));
    way.forms = reading.rest();
    return way;
}

std::optional<std::optional<std::vector<std::string>>> PreparedForms::askedStrings(
    Direction direction, bool annotate, std::size_t most) const {
    const std::optional<Way> prepared = way(direction, annotate);
    if (!prepared) return std::nullopt;
    if (prepared->asked.size() > most) return std::optional<std::vector<std::string>>();
    return std::vector<std::string>(prepared->asked.begin(), prepared->asked.end());
}

std::optional<std::optional<CharExpansion>> PreparedForms::expansion(
    Direction direction, bool annotate, const CharExpansion::Occurs& occurs) const {
    const std::optional<Way> prepared = way(direction, annotate);
    if (!prepared) return std::nullopt;
    // build() asks only about some of these, and only where the text calls for it; asking about
    // all of them tells as much, unless one of them cannot be told.
    unsigned present = 0;
    for (std::size_t k = 0; k < prepared->asked.size(); ++k) {
        const std::optional<bool> occurring = occurs(prepared->asked[k]);
        if (!occurring) return std::nullopt;
        if (*occurring) present |= 1u << k;
    }
    Reading reading(prepared->forms);
    for (unsigned before = 0;; ++before) {
        const bool built = reading.number(1) != 0;
        if (before == present) {
            if (!built) return std::optional<CharExpansion>();
            break;
        }
        if (!built) continue;
        const std::uint32_t count = reading.number(4);
        for (std::uint32_t i = 0; i < count; ++i) {
            reading.take(2);
            reading.take(reading.number(2));
        }
    }
    std::vector<CharExpansion::Change> changes(reading.number(4));
    for (CharExpansion::Change& change : changes) {
        const std::string_view code = reading.take(2);
        change.code = static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]);
        change.form = reading.take(reading.number(2));
    }
    return std::optional<CharExpansion>(CharExpansion::fromChanges(changes));
}

}  // namespace tesmadil
