/*
 * Builds a character-at-a-time trie of words and each character's forms from length-prefixed UTF-8
 * records. The constructor reads all word records into nodes and steps first, then the character
 * records into forms_, and only then marks which characters depend on words, because that check
 * needs every character's usual form. A step from the root by a BMP character lives in chars_;
 * every other step lives in an open-addressed slot table keyed by (node, character) and guarded by
 * a bit filter. place, childOrNew and insert create nodes and slots, and setWord and setLeadsOn
 * then rewrite a step's bits through stepAt.
 */
#include "core/words/WordDictionary.h"

#include <array>
#include <memory>
#include <mutex>

#include "core/Errors.h"
#include "core/encoding/TextCodec.h"
#include "core/words/EmbeddedWordTables.h"

namespace tesmadil::words {
namespace {

// One field of a record: its length byte, then its bytes.
class RecordReader {
  public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    std::uint8_t byte() {
        need(1);
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    // Decodes the field's n bytes one code point at a time and throws on any sequence that is not
    // valid UTF-8; the cursor moves past the field only once all of it has decoded.
    std::u32string field() {
        const std::size_t n = byte();
        need(n);
        std::u32string text;
        for (std::string_view f = bytes_.substr(at_, n); !f.empty();) {
            const DecodedChar c = decodeChar(TextEncoding::Utf8, f);
            if (c.status != DecodedChar::Ok) throw Error("The word tables are damaged");
            text += static_cast<char32_t>(c.codePoint);
            f.remove_prefix(c.length);
        }
        at_ += n;
        return text;
    }

  private:
    // at_ never passes the size, so the subtraction cannot wrap, and a length byte that points
    // past the end throws instead of reading beyond the view.
    void need(std::size_t n) const {
        if (bytes_.size() - at_ < n) throw Error("The word tables are cut short");
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

const WordDictionary& WordDictionary::builtIn(Direction direction, Region regionWords) {
    static const auto make = [](Direction d, Region r) {
        const EmbeddedWordTable table = embeddedWordTable(d);
        if (r == Region::Standard) return WordDictionary(table.words, table.characters);
        // The region's words after the direction's, so that theirs win.
        return WordDictionary(std::string(table.words) + std::string(words::regionWords(r, d)), table.characters);
    };
    // Each made when first asked for, so that one direction or region does not load another's.
    constexpr std::size_t kRegions = 3;
    static std::array<std::once_flag, 2 * kRegions> made;
    static std::array<std::unique_ptr<WordDictionary>, 2 * kRegions> dictionaries;
    // Direction index times three, plus the region's value: the second direction with region value
    // 2 lands in slot 1*3+2 = 5 of the six.
    const std::size_t i = (direction == Direction::JTF ? 0u : 1u) * kRegions + static_cast<std::size_t>(regionWords);
    // Concurrent first calls for the same slot wait for a single build.
    std::call_once(made[i], [&] { dictionaries[i] = std::make_unique<WordDictionary>(make(direction, regionWords)); });
    return *dictionaries[i];
}

std::vector<char32_t> WordDictionary::oneToOne(std::string_view characterRecords) {
    std::vector<char32_t> table(0x10000, 0);
    RecordReader records(characterRecords);
    while (!records.done()) {
        const std::size_t count = records.byte();
        const std::u32string c = records.field();
        std::u32string form;
        for (std::size_t i = 0; i < count; ++i) {
            std::u32string f = records.field();
            if (i == 0) form = std::move(f);
        }
        // Only a single BMP character whose first form is one character gets an entry; the later
        // forms are read only to step past them.
        if (c.size() == 1 && c[0] < 0x10000 && form.size() == 1) table[c[0]] = form[0];
    }
    return table;
}

WordDictionary::WordDictionary(std::string_view wordRecords, std::string_view characterRecords)
    : chars_(0x10000) {
    // Node 0 is the root, kRoot, so the first word's nodes start at 1.
    nodes_.emplace_back();
    // Room for a key per three bytes of the records (there are about nine a key), at most half
    // full, from the start, so that the slots are made once.
    std::size_t slots = 1 << 16;
    while (slots < wordRecords.size() / 3) slots <<= 1;
    // For 600000 bytes of records, 200000 exceeds 65536, so the count doubles to 262144; a power
    // of two lets mask_ stand in for a modulo.
    slots_.assign(slots, Slot{});
    mask_ = slots_.size() - 1;
    nodes_.reserve(wordRecords.size() / 3);
    // Forms are checked against the characters' usual forms only after the character records below
    // are read.
    std::vector<std::pair<std::u32string, std::u32string>> formed;
    RecordReader words(wordRecords);
    while (!words.done()) {
        const std::uint32_t cost = words.byte();
        const std::u32string word = words.field();
        const std::u32string form = words.field();
        // The empty word's record carries the cost of an unknown character instead of a word.
        if (word.empty()) {
            unknownCost_ = cost;
            continue;
        }
        std::uint32_t parent = kRoot;
        const std::uint32_t node = place(word, parent);
        // A repeated word reaches its old node, so it is counted once and its last record's cost
        // and form win.
        if (nodes_[node].cost == 0) ++words_;
        nodes_[node].cost = cost;
        setWord(parent, word.back(), cost, !form.empty());
        if (!form.empty()) {
            nodes_[node].formAt = static_cast<std::uint32_t>(pool_.size());
            nodes_[node].formLength = static_cast<std::uint32_t>(form.size());
            pool_ += form;
            formed.emplace_back(word, form);
        }
        if (cost < lowestCost_) lowestCost_ = cost;
    }
    RecordReader characters(characterRecords);
    while (!characters.done()) {
        const std::size_t count = characters.byte();
        const std::u32string c = characters.field();
        std::vector<std::u32string> forms;
        for (std::size_t i = 0; i < count; ++i) forms.push_back(characters.field());
        if (c.size() != 1 || forms.empty()) throw Error("The word tables are damaged");
        forms_.push_back(std::move(forms));
        // BMP entries store the index plus one so that 0 means none, while otherForms_ stores the
        // plain index.
        if (c[0] < 0x10000) {
            chars_[c[0]].forms = static_cast<std::uint16_t>(forms_.size());
        } else {
            otherForms_[c[0]] = static_cast<std::uint32_t>(forms_.size() - 1);
        }
    }
    // The records must include an empty word with a nonzero cost.
    if (unknownCost_ == 0) throw Error("The word tables are damaged");
    for (std::size_t c = 0; c < 0x10000; ++c) {
        CharEntry& e = chars_[c];
        e.usual = static_cast<char32_t>(c);
        if (e.forms == 0) continue;
        const auto& forms = forms_[e.forms - 1];
        if (forms.size() > 1) e.dependent = 1;
        // A first form longer than one character leaves usual at 0, as usualChar documents.
        e.usual = forms[0].size() == 1 ? forms[0][0] : 0;
    }
    for (const auto& [word, form] : formed) markDependent(word, form);
}

// For word "ab" with form "xy", where a's usual form is x and b's is z, only b is marked; a form
// whose length differs from the word's marks every BMP character of the word.
void WordDictionary::markDependent(std::u32string_view word, std::u32string_view form) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char32_t c = word[i];
        if (c >= 0x10000) continue;
        const auto& forms = formsOf(c);
        const char32_t usual = forms.empty() || forms[0].size() != 1 ? c : forms[0][0];
        if (form.size() != word.size() || form[i] != usual) chars_[c].dependent = 1;
    }
}

// Unlike the constructor, this always rewrites the form slot and marks dependents at once, since
// the character forms are already loaded; lowestCost_ is left unchanged.
void WordDictionary::addWord(std::u32string_view word, std::u32string_view form, std::uint32_t cost) {
    if (word.empty()) return;
    std::uint32_t parent = kRoot;
    const std::uint32_t node = place(word, parent);
    if (nodes_[node].cost == 0) ++words_;
    nodes_[node].cost = cost;
    setWord(parent, word.back(), cost, !form.empty());
    nodes_[node].formAt = static_cast<std::uint32_t>(pool_.size());
    nodes_[node].formLength = static_cast<std::uint32_t>(form.size());
    pool_ += form;
    markDependent(word, form);
}

// A root step by a BMP character is stored in chars_, so only deeper or non-BMP steps take hash
// slots.
std::uint32_t WordDictionary::childOrNew(std::uint32_t node, char32_t c) {
    const std::uint32_t found = child(node, c);
    if (found != kNone) return found;
    const auto made = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    if (node == kRoot && c < 0x10000) {
        chars_[c].root.node = made;
    } else {
        insert(key(node, c), made);
    }
    return made;
}

void WordDictionary::insert(std::uint64_t k, std::uint32_t node) {
    // At most half full, so that a search ends soon.
    if (2 * (used_ + 1) > slots_.size()) grow();
    // The filter bit comes from hash bits 40 to 60, independent of the slot count, so growing
    // never has to rebuild the filter.
    const std::uint64_t bit = (hash(k) >> 40) & kFilterMask;
    filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    std::size_t i = hash(k) & mask_;
    while (slots_[i].key != 0) i = (i + 1) & mask_;
    slots_[i] = Slot{k, Step{node, 0}};
    ++used_;
}

std::uint32_t WordDictionary::place(std::u32string_view word, std::uint32_t& parent) {
    std::uint32_t node = kRoot;
    parent = kRoot;
    // Before descending by word[k], the step just taken by word[k-1] is marked as leading on; that
    // step already exists because the previous iteration made it.
    for (std::size_t k = 0; k < word.size(); ++k) {
        // The node reached by the characters so far has one more after it.
        if (k > 0) setLeadsOn(parent, word[k - 1]);
        parent = node;
        node = childOrNew(node, word[k]);
    }
    return node;
}

// Called only for steps that place has already made, so the probe, which has no empty-slot stop,
// always finds its key.
WordDictionary::Step& WordDictionary::stepAt(std::uint32_t parent, char32_t c) {
    if (parent == kRoot && c < 0x10000) return chars_[c].root;
    const std::uint64_t k = key(parent, c);
    for (std::size_t i = hash(k) & mask_;; i = (i + 1) & mask_) {
        if (slots_[i].key == k) return slots_[i].step;
    }
}

void WordDictionary::setWord(std::uint32_t parent, char32_t c, std::uint32_t cost, bool hasForm) {
    Step& step = stepAt(parent, c);
    // The leads-on bit survives while the form flag and cost are replaced: kLeadsOn|5 set to cost
    // 7 with a form becomes kLeadsOn|kHasForm|7.
    step.bits = (step.bits & Step::kLeadsOn) | (hasForm ? Step::kHasForm : 0) | cost;
}

void WordDictionary::setLeadsOn(std::uint32_t parent, char32_t c) {
    stepAt(parent, c).bits |= Step::kLeadsOn;
}

void WordDictionary::grow() { rehash(slots_.size() * 2); }

// Reinserts every occupied slot by linear probing under the new mask; used_ and the filter stay
// unchanged.
void WordDictionary::rehash(std::size_t size) {
    std::vector<Slot, LargePageAllocator<Slot>> old(size);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.key == 0) continue;
        std::size_t i = hash(s.key) & mask_;
        while (slots_[i].key != 0) i = (i + 1) & mask_;
        slots_[i] = s;
    }
}

}  // namespace tesmadil::words
