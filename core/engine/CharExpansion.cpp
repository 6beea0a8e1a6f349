#include "core/engine/CharExpansion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/Errors.h"
#include "core/engine/PreparedForms.h"
#include "core/engine/RoomToWrite.h"
#include "core/encoding/GbkWalk.h"

namespace tesmadil {
namespace {

constexpr unsigned kCodes = 65536;

// The code of the character at `pos`: a one-byte character is its byte, a two-byte one
// lead << 8 | trail (leads start at 0x81, so the two kinds never meet).
unsigned codeAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (gbk::charLength(text, pos) == 1) return lead;
    return lead << 8 | static_cast<unsigned char>(text[pos + 1]);
}

// A searched string that is exactly one character, whatever text surrounds it.
bool isOneCharacter(std::string_view x) {
    const auto first = static_cast<unsigned char>(x.empty() ? 0 : x[0]);
    return (x.size() == 1 && !gbk::isLeadByte(first)) || (x.size() == 2 && gbk::isLeadByte(first));
}

// A replacement that ends on a character boundary: its last byte is no lone lead byte, which
// would take the first byte of whatever follows it.
bool endsOnBoundary(std::string_view r) {
    if (r.empty()) return true;
    const std::size_t last = gbk::lastCharStart(r);
    return !(last + 1 == r.size() && gbk::isLeadByte(static_cast<unsigned char>(r[last])));
}

// An entry that applies, under the code of the character it searches for.
struct Applying {
    unsigned code;
    std::size_t entry;
    bool operator<(const Applying& other) const {
        return code != other.code ? code < other.code : entry < other.entry;
    }
};

// Works out what a character becomes from a given entry on.
class Expander {
  public:
    // `applying` sorted by code, then entry.
    Expander(std::vector<Applying> applying, std::vector<std::string> replacements)
        : applying_(std::move(applying)), replacements_(std::move(replacements)) {}

    // Appends the form of character `code` after entries `from` onwards to `result`. Most
    // replacements are characters no later entry touches, which are appended as they are;
    // only a form reached again in a chain is remembered, so that chains cost no more than
    // their length (the top level, from 0, asks each character once).
    void expand(unsigned code, std::size_t from, std::string_view original, std::string& result) {
        const auto next =
            std::lower_bound(applying_.begin(), applying_.end(), Applying{code, from});
        if (next == applying_.end() || next->code != code) {
            result.append(original);
            return;
        }
        const auto key = static_cast<std::uint64_t>(from) << 32 | code;
        if (from > 0) {
            if (auto known = memo_.find(key); known != memo_.end()) {
                result.append(known->second);
                return;
            }
        }
        const std::size_t start = result.size();
        const std::string& r = replacements_[next->entry];
        for (std::size_t pos = 0; pos < r.size(); pos += gbk::charLength(r, pos)) {
            expand(codeAt(r, pos), next->entry + 1,
                   std::string_view(r).substr(pos, gbk::charLength(r, pos)), result);
        }
        if (from > 0) memo_.emplace(key, result.substr(start));
    }

  private:
    std::vector<Applying> applying_;
    std::vector<std::string> replacements_;  // by entry
    std::unordered_map<std::uint64_t, std::string> memo_;
};

// Entry i as the one pass sees it: the searched string, its replacement, and whether it has
// the shape the one pass can take.
struct EntryForm {
    const std::string* x;
    std::string r;
    bool shaped;
};

EntryForm entryForm(const CharDictionary& dictionary, Direction direction, bool annotate,
                    std::size_t i) {
    const std::string& x =
        direction == Direction::JTF ? dictionary.simplified()[i] : dictionary.traditional()[i];
    const std::string& y =
        direction == Direction::JTF ? dictionary.traditional()[i] : dictionary.simplified()[i];
    std::string r = annotate ? x + "(" + y + ") " : y;
    const bool shaped = isOneCharacter(x) && endsOnBoundary(r);
    return {&x, std::move(r), shaped};
}

}  // namespace

std::optional<std::vector<std::string>> CharExpansion::askedStrings(
    const CharDictionary& dictionary, Direction direction, bool annotate, std::size_t most) {
    if (const PreparedForms* prepared = dictionary.prepared()) {
        if (auto known = prepared->askedStrings(direction, annotate, most)) return std::move(*known);
    }
    const std::size_t size = std::min(dictionary.size(), dictionary.traditional().size());
    std::vector<std::string> asked;
    std::vector<bool> producible(kCodes);
    // build() asks the same way; here every entry counts as present, which makes the most
    // characters producible, so whatever build() asks of a text is among these.
    for (std::size_t i = 0; i < size; ++i) {
        const EntryForm entry = entryForm(dictionary, direction, annotate, i);
        const std::string& x = *entry.x;
        if (x.empty()) continue;
        if (!entry.shaped || producible[codeAt(x, 0)]) {
            if (std::find(asked.begin(), asked.end(), x) == asked.end()) asked.push_back(x);
            if (asked.size() > most) return std::nullopt;
        }
        for (std::size_t pos = 0; pos < entry.r.size(); pos += gbk::charLength(entry.r, pos))
            producible[codeAt(entry.r, pos)] = true;
    }
    return asked;
}

void CharExpansion::makeSlots() {
    slots_.reset(new Slot[kCodes]);
    // Every character its own form, a slot as one 8-byte word: the bytes, zeros after them, and
    // the length last. A short text's start-up is mostly this, so a row of 256 two-byte
    // characters is made once and each row is that row with its lead byte put in, a loop the
    // compiler turns into vector stores.
    static_assert(sizeof(Slot) == 8 && offsetof(Slot, length) == 7);
    constexpr bool little = std::endian::native == std::endian::little;
    const auto at = [](unsigned byte) { return little ? 8 * byte : 56 - 8 * byte; };
    std::uint64_t row[256];
    for (unsigned trail = 0; trail < 256; ++trail)
        row[trail] = std::uint64_t{trail} << at(1) | std::uint64_t{2} << at(7);
    auto* const words = reinterpret_cast<unsigned char*>(slots_.get());
    for (unsigned code = 0; code < 256; ++code) {
        const std::uint64_t word = std::uint64_t{code} << at(0) | std::uint64_t{1} << at(7);
        std::memcpy(words + std::size_t{code} * 8, &word, 8);
    }
    for (unsigned lead = 1; lead < 256; ++lead) {
        unsigned char* const to = words + std::size_t{lead} * 256 * 8;
        const std::uint64_t leadByte = std::uint64_t{lead} << at(0);
        for (unsigned trail = 0; trail < 256; ++trail) {
            const std::uint64_t word = row[trail] | leadByte;
            std::memcpy(to + std::size_t{trail} * 8, &word, 8);
        }
    }
}

CharExpansion::CharExpansion(const CharExpansion& other)
    : long_(other.long_),
      changed_(other.changed_),
      growth_(other.growth_),
      sameLength_(other.sameLength_) {
    if (other.slots_) {
        slots_.reset(new Slot[kCodes]);
        std::memcpy(slots_.get(), other.slots_.get(), kCodes * sizeof(Slot));
    }
    if (other.sameLengthTable_) {
        sameLengthTable_.reset(new std::uint16_t[kCodes]);
        std::memcpy(sameLengthTable_.get(), other.sameLengthTable_.get(), kCodes * sizeof(std::uint16_t));
    }
}

CharExpansion& CharExpansion::operator=(const CharExpansion& other) {
    if (this != &other) *this = CharExpansion(other);
    return *this;
}

CharExpansion CharExpansion::fromChanges(const std::vector<Change>& changes) {
    CharExpansion expansion;
    expansion.changed_.reserve(changes.size());
    const bool sameLength = std::all_of(changes.begin(), changes.end(), [](const Change& change) {
        return change.form.size() == (change.code < 0x100 ? 1u : 2u);
    });
    if (sameLength) {
        // Every form two bytes or one: the two-byte table alone holds them, a quarter of the
        // slots' memory, which a short text's start-up would spend most of its time filling.
        for (const Change& change : changes)
            expansion.changed_.push_back(change.code);
        expansion.makeSameLengthTable(changes);
        return expansion;
    }
    expansion.makeSlots();
    for (const Change& change : changes)
        expansion.setSlot(change.code, change.form);
    return expansion;
}

std::optional<CharExpansion> CharExpansion::build(const CharDictionary& dictionary,
                                                  Direction direction, bool annotate,
                                                  const Occurs& occurs) {
    const std::size_t size = dictionary.size();
    if (dictionary.traditional().size() < size) {
        throw ListIndexError(static_cast<long long>(dictionary.traditional().size()));
    }
    if (const PreparedForms* prepared = dictionary.prepared()) {
        if (auto known = prepared->expansion(direction, annotate, occurs)) return std::move(*known);
    }
    std::vector<Applying> applying;
    std::vector<std::string> replacements(size);
    // Characters some earlier entry may write into the working text.
    std::vector<bool> producible(kCodes);
    for (std::size_t i = 0; i < size; ++i) {
        EntryForm entry = entryForm(dictionary, direction, annotate, i);
        const std::string& x = *entry.x;
        if (x.empty()) continue;
        std::string r = std::move(entry.r);
        const bool shaped = entry.shaped;
        // Whether x occurs in the source matters only when the working text can hold it
        // without the source doing so, that is when an earlier entry may have written it:
        // otherwise an entry whose x is absent finds nothing to replace anyway. So the source
        // is asked about those entries alone (and about any the one pass cannot take).
        if (!shaped || producible[codeAt(x, 0)]) {
            const std::optional<bool> present = occurs(x);
            if (!present) return std::nullopt;
            if (!*present) continue;
            if (!shaped) return std::nullopt;
        }
        for (std::size_t pos = 0; pos < r.size(); pos += gbk::charLength(r, pos)) {
            producible[codeAt(r, pos)] = true;
        }
        applying.push_back({codeAt(x, 0), i});
        replacements[i] = std::move(r);
    }

    std::sort(applying.begin(), applying.end());
    std::vector<unsigned> codes;
    for (const Applying& a : applying) {
        if (codes.empty() || codes.back() != a.code) codes.push_back(a.code);
    }
    Expander expander(std::move(applying), std::move(replacements));
    std::vector<std::string> forms(codes.size());
    std::vector<Change> changes(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const unsigned code = codes[i];
        const char own[2] = {static_cast<char>(code < 0x100 ? code : code >> 8),
                             static_cast<char>(code & 0xFF)};
        expander.expand(code, 0, std::string_view(own, code < 0x100 ? 1 : 2), forms[i]);
        changes[i] = {code, forms[i]};
    }
    return fromChanges(changes);
}

void CharExpansion::makeSameLengthTable(const std::vector<Change>& changes) {
    // Each character's form in two bytes (a one-byte form and a zero), in a table a quarter the
    // slots' size: the hot loop's lookups then mostly stay in the nearest caches. Made as the
    // slots are, each character's own two bytes, then the changed ones.
    constexpr bool little = std::endian::native == std::endian::little;
    sameLengthTable_.reset(new std::uint16_t[kCodes]);
    std::uint16_t* const table = sameLengthTable_.get();
    std::uint16_t row[256];
    for (unsigned trail = 0; trail < 256; ++trail)
        row[trail] = static_cast<std::uint16_t>(little ? trail << 8 : trail);
    for (unsigned code = 0; code < 256; ++code)
        table[code] = static_cast<std::uint16_t>(little ? code : code << 8);
    for (unsigned lead = 1; lead < 256; ++lead) {
        std::uint16_t* const to = table + lead * 256;
        const auto leadByte = static_cast<std::uint16_t>(little ? lead : lead << 8);
        for (unsigned trail = 0; trail < 256; ++trail)
            to[trail] = static_cast<std::uint16_t>(row[trail] | leadByte);
    }
    for (const Change& change : changes) {
        table[change.code] = 0;
        std::memcpy(&table[change.code], change.form.data(), change.form.size());
    }
}

std::optional<std::vector<std::string>> CharExpansion::charactersHolding(std::string_view watched,
                                                                         std::size_t most) const {
    std::vector<std::string> holding;
    // Only a changed slot can hold another character than its own.
    for (const unsigned code : changed_) {
        if (leavesAlone(code)) continue;
        const std::string_view form = formOf(code);
        bool holds = false;
        for (std::size_t pos = 0; pos < form.size() && !holds; pos += gbk::charLength(form, pos))
            holds = form.substr(pos, 2) == watched;
        if (!holds) continue;
        if (code < 0x100) return std::nullopt;
        holding.push_back({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
        if (holding.size() > most) return std::nullopt;
    }
    // In the order of their codes: lead, then trail, as unsigned bytes.
    std::sort(holding.begin(), holding.end(), [](const std::string& a, const std::string& b) {
        const auto code = [](const std::string& c) {
            return static_cast<unsigned char>(c[0]) << 8 | static_cast<unsigned char>(c[1]);
        };
        return code(a) < code(b);
    });
    return holding;
}

void CharExpansion::setSlot(unsigned code, std::string_view expansion) {
    changed_.push_back(code);
    Slot& slot = slots_[code];
    const std::size_t codeLength = code < 256 ? 1 : 2;
    if (expansion.size() <= sizeof slot.bytes) {
        std::memcpy(slot.bytes, expansion.data(), expansion.size());
        slot.length = static_cast<std::uint8_t>(expansion.size());
        growth_ = std::max(growth_, (expansion.size() + codeLength - 1) / codeLength);
        if (expansion.size() != codeLength) sameLength_ = false;
    } else {
        slot.length = kLong;
        sameLength_ = false;
        const auto index = static_cast<std::uint32_t>(long_.size());
        std::memcpy(slot.bytes, &index, sizeof index);
        long_.emplace_back(expansion);
    }
}

namespace {

// The code of a character from its first two bytes, without a branch: which kind of character
// comes next is too irregular in real text for a branch to be guessed.
inline unsigned codeOf(unsigned first, unsigned second, unsigned pair) {
    const unsigned mask = 0u - pair;
    return ((first << 8 | second) & mask) | (first & ~mask);
}

// One character of a piece whose characters all keep their length: two bytes are stored
// whatever the length, which is safe while at least three bytes of the stream are left.
struct SameLengthStream {
    const unsigned char* in;
    const unsigned char* end;
    char* out;

    // 1 when a character was converted, 0 when the stream is too near its end.
    unsigned step(const std::uint16_t* table) {
        if (in + 2 >= end) return 0;
        const unsigned first = in[0];
        const unsigned pair = first - 0x81u < 0x7Eu;
        std::memcpy(out, &table[codeOf(first, in[1], pair)], 2);
        const unsigned length = 1u + pair;
        in += length;
        out += length;
        return 1;
    }
};

// An offset at or after `from` where a character starts: right after any byte that is no
// lead byte, since that byte ends its character whether it starts one or is a second byte.
std::size_t characterStartFrom(const unsigned char* text, std::size_t from, std::size_t size) {
    for (std::size_t pos = from; pos + 1 < size; ++pos) {
        if (!gbk::isLeadByte(text[pos])) return pos + 1;
    }
    return size;
}

// How often the characters of a piece switch between one and two bytes, per 1,024 characters:
// counted exactly in windows spread over the whole piece, each from a character start. Where
// switches are rare (prose, whose ASCII is mostly line breaks), a branch on each character's
// length is foreseen and one stream walks fastest; where they are frequent, the processor
// mispredicts it, and walks with no branch on the length win.
unsigned switchesPer1024(const unsigned char* text, std::size_t size) {
    constexpr std::size_t kWindows = 32, kWindow = 96;
    std::size_t characters = 0, switches = 0;
    for (std::size_t w = 0; w < kWindows; ++w) {
        std::size_t pos = characterStartFrom(text, size * w / kWindows, size);
        const std::size_t until = std::min(size, pos + kWindow);
        bool wasPair = pos < until && gbk::isLeadByte(text[pos]);
        while (pos + 1 < until) {
            const bool pair = gbk::isLeadByte(text[pos]);
            switches += pair != wasPair;
            wasPair = pair;
            ++characters;
            pos += 1 + pair;
        }
    }
    return characters == 0 ? 0 : static_cast<unsigned>(switches * 1024 / characters);
}

// Above this, a piece is walked without a branch on each character's length. Measured in
// 128 KB pieces on a shared 8-core machine: the branchy walk won on prose from fortunes-zh
// (about 106 switches in 1,024 characters: 550-850 MB/s against 340-480) and on the
// benchmark's sample text (about 180: 580-610 against 310-320); the walks without the branch
// won from about 270 (400 against 310) to 635 (390 against 230).
constexpr unsigned kBranchyMostSwitches = 224;

// Below this, a piece is not looked at first (the look costs more than a wrong walk) nor cut
// into streams.
constexpr std::size_t kLookedAtFrom = 4096;

// Every form as long as its character, one walk with a branch on each character's length, up to
// the piece's last byte (which may be a lead byte of the next piece's character): where it stopped.
[[gnu::always_inline]] inline const unsigned char* sameLengthWithBranch(
    const std::uint16_t* table, const unsigned char* in, const unsigned char* end, char*& o) {
    while (in + 1 < end) {
        const unsigned first = in[0];
        if (first - 0x81u < 0x7Eu) {
            std::memcpy(o, &table[first << 8 | in[1]], 2);
            in += 2;
            o += 2;
        } else {
            std::memcpy(o, &table[first], 2);
            in += 1;
            o += 1;
        }
    }
    return in;
}

// Every form as long as its character, so that every character comes out where it went in:
// the piece is cut at character starts into streams that are converted side by side, as the
// walk through one stream waits on each byte it reads, and several keep the processor busy.
// Where it stopped, near the piece's end, which the walk to the end finishes.
const unsigned char* sameLengthInStreams(const std::uint16_t* table, const unsigned char* begin,
                                         std::size_t size, char*& o) {
    constexpr int kStreams = 6;
    SameLengthStream streams[kStreams];
    std::size_t cut = 0;
    for (int i = 0; i < kStreams; ++i) {
        std::size_t next = size;
        if (i + 1 < kStreams) {
            next = characterStartFrom(begin, size * (i + 1) / kStreams, size);
            // No start found before the end: the rest goes to the last stream, which alone
            // knows what to do with a lead byte at the end of the piece.
            if (next == size) next = cut;
        }
        streams[i] = {begin + cut, begin + std::max(cut, next), o + cut};
        cut = std::max(cut, next);
    }
    const auto stepAll = [&]<std::size_t... I>(std::index_sequence<I...>) {
        // Every stream steps each round (no short cut), until one is near its end.
        return (streams[I].step(table) & ...);
    };
    while (stepAll(std::make_index_sequence<kStreams>())) {
    }
    // The last few bytes of each stream, with exact lengths so no stream writes into the
    // next; the last stream ends where the piece does and goes on below.
    for (int i = 0; i + 1 < kStreams; ++i) {
        while (streams[i].step(table)) {
        }
        const auto* in = streams[i].in;
        char* w = streams[i].out;
        while (in < streams[i].end) {
            const unsigned first = in[0];
            const bool pair =
                gbk::isLeadByte(static_cast<unsigned char>(first)) && in + 1 < streams[i].end;
            std::memcpy(w, &table[pair ? (first << 8 | in[1]) : first], 1 + pair);
            w += 1 + pair;
            in += 1 + pair;
        }
    }
    // Where no cut was found (Chinese without a single ASCII byte has no byte that must end
    // a character), the last stream holds most of the piece: it is walked on its own, with a
    // branch on each character's length, which such uniform text predicts well.
    SameLengthStream& rest = streams[kStreams - 1];
    while (rest.in + 2 < rest.end) {
        const unsigned first = rest.in[0];
        if (first - 0x81u < 0x7Eu) {
            std::memcpy(rest.out, &table[first << 8 | rest.in[1]], 2);
            rest.in += 2;
            rest.out += 2;
        } else {
            std::memcpy(rest.out, &table[first], 2);
            rest.in += 1;
            rest.out += 1;
        }
    }
    o = rest.out;
    return rest.in;
}

// Every form as long as its character, the bytes the walks before left: the last characters,
// then a final byte, a character of its own unless it is a lead byte that may belong to the
// next piece. Where it stopped.
[[gnu::always_inline]] inline const unsigned char* sameLengthToTheEnd(const std::uint16_t* table,
                                                                     const unsigned char* in,
                                                                     const unsigned char* end,
                                                                     bool last, char*& o) {
    while (in + 1 < end) {
        const unsigned first = in[0];
        const unsigned length = 1u + (first - 0x81u < 0x7Eu);
        std::memcpy(o, &table[length == 2 ? first << 8 | in[1] : first], 2);
        in += length;
        o += length;
    }
    if (in < end && (last || !gbk::isLeadByte(*in))) {
        std::memcpy(o, &table[*in++], 1);
        ++o;
    }
    return in;
}

}  // namespace

bool CharExpansion::branchyWalkSuits(std::string_view piece) {
    return switchesPer1024(reinterpret_cast<const unsigned char*>(piece.data()), piece.size()) <=
           kBranchyMostSwitches;
}

// Each slot copied whole, the kind of character found by a branch the text lets the processor
// foresee, up to the piece's last byte: where it stopped.
const unsigned char* CharExpansion::slotsWithBranch(const unsigned char* in,
                                                    const unsigned char* end, char*& o,
                                                    std::string& out) const {
    const Slot* const slots = slots_.get();
    while (in + 1 < end) {
        const unsigned first = in[0];
        const Slot* slot;
        if (first - 0x81u < 0x7Eu) {
            slot = &slots[first << 8 | in[1]];
            in += 2;
        } else {
            slot = &slots[first];
            in += 1;
        }
        std::memcpy(o, slot, sizeof *slot);
        if (slot->length != kLong) [[likely]] {
            o += slot->length;
        } else {
            o = appendLong(*slot, out, o, static_cast<std::size_t>(end - in));
        }
    }
    return in;
}

// Each slot copied whole, the character's length worked out without a branch; then a final
// byte, a character of its own unless it is a lead byte that may belong to the next piece.
// Where it stopped.
const unsigned char* CharExpansion::slotsToTheEnd(const unsigned char* in,
                                                  const unsigned char* end, bool last, char*& o,
                                                  std::string& out) const {
    const Slot* const slots = slots_.get();
    while (in + 1 < end) {
        const unsigned first = in[0];
        const unsigned pair = first - 0x81u < 0x7Eu;
        const Slot& slot = slots[codeOf(first, in[1], pair)];
        const unsigned length = 1u + pair;
        std::memcpy(o, &slot, sizeof slot);
        if (slot.length != kLong) [[likely]] {
            o += slot.length;
        } else {
            o = appendLong(slot, out, o, static_cast<std::size_t>(end - in));
        }
        in += length;
    }
    if (in < end && (last || !gbk::isLeadByte(*in))) {
        const Slot& slot = slots[*in++];
        if (slot.length != kLong) {
            std::memcpy(o, &slot, sizeof slot);
            o += slot.length;
        } else {
            o = appendLong(slot, out, o, 0);
        }
    }
    return in;
}

std::size_t CharExpansion::convert(std::string_view piece, bool last, std::string& out) const {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = begin + piece.size();
    const std::size_t start = out.size();
    // Room for every inline slot, with slack for the whole 8-byte copy of the last one.
    makeRoomToWrite(out, start + piece.size() * growth_ + sizeof(Slot));
    char* o = out.data() + start;
    // The walk the piece's text suits: the branchy one where its characters seldom switch
    // length. Short pieces are not worth looking at first: the branchy walk takes them where
    // every form keeps its length, the walk without the branch where not.
    const bool looked = piece.size() >= kLookedAtFrom && branchyWalkSuits(piece);
    const auto* in = begin;
    if (sameLength_) {
        const std::uint16_t* const table = sameLengthTable_.get();
        if (piece.size() < kLookedAtFrom || looked) {
            in = sameLengthWithBranch(table, in, end, o);
        } else {
            in = sameLengthInStreams(table, begin, piece.size(), o);
        }
        in = sameLengthToTheEnd(table, in, end, last, o);
    } else {
        if (looked) in = slotsWithBranch(in, end, o, out);
        in = slotsToTheEnd(in, end, last, o, out);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return static_cast<std::size_t>(in - begin);
}

char* CharExpansion::appendLong(const Slot& slot, std::string& out, char* o,
                                std::size_t remaining) const {
    std::uint32_t index;
    std::memcpy(&index, slot.bytes, sizeof index);
    const std::string& expansion = long_[index];
    // A long form may outgrow the room made for inline ones.
    const auto written = static_cast<std::size_t>(o - out.data());
    const std::size_t needed = written + expansion.size() + remaining * growth_ + sizeof(Slot);
    if (out.size() < needed) {
        makeRoomToWrite(out, needed + needed / 2);
        o = out.data() + written;
    }
    std::memcpy(o, expansion.data(), expansion.size());
    return o + expansion.size();
}

}  // namespace tesmadil
