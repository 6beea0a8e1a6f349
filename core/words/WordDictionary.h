#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/engine/Direction.h"
#include "core/words/LargePageAllocator.h"
#include "core/words/WordOptions.h"

namespace tesmadil::words {

// The words of one direction, in a trie walked a character at a time, each with its cost (the
// negative log of its frequency, in quarter nats) and its form; and each character's forms, the
// usual one first. Made once, then only read, so threads share it.
class WordDictionary {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::uint32_t kRoot = 0;

    // The dictionary the build embeds, made on first use; with a region, with its own words.
    static const WordDictionary& builtIn(Direction direction, Region regionWords = Region::Standard);

    // Character records of one form each as a table by BMP character: the form, or 0.
    static std::vector<char32_t> oneToOne(std::string_view characterRecords);

    // From records as tools/WordTableGenerator.cpp writes them; a word that comes again takes
    // its last record. Throws tesmadil::Error when they are cut short.
    WordDictionary(std::string_view wordRecords, std::string_view characterRecords);

    // Adds or replaces a word (two characters or more) with its form; `cost` as the records'.
    // The user's words come in so, as common as the commonest word.
    void addWord(std::u32string_view word, std::u32string_view form, std::uint32_t cost);
    std::uint32_t lowestCost() const { return lowestCost_; }

    // The node reached from `node` by `c` (kNone when there is none) and the cost of the word
    // that ends there (0: none does), found together so that a walk reads one place per step.
    struct Step {
        std::uint32_t node = kNone;
        std::uint32_t bits = 0;  // the cost, and kLeadsOn
        static constexpr std::uint32_t kLeadsOn = 0x80000000;
        static constexpr std::uint32_t kHasForm = 0x40000000;
        std::uint32_t cost() const { return bits & 0xFFFF; }
        // Whether the word that ends here has a form of its own (else its characters' usual
        // forms), known without reading the node.
        bool hasForm() const { return (bits & kHasForm) != 0; }
        // Whether a longer word goes on from here: else the walk ends without looking.
        bool leadsOn() const { return (bits & kLeadsOn) != 0; }
    };
    Step step(std::uint32_t node, char32_t c) const {
        if (node == kRoot && c < 0x10000) return chars_[c].root;
        return lookUp(key(node, c));
    }
    std::uint32_t child(std::uint32_t node, char32_t c) const { return step(node, c).node; }
    // Asks the processor for what step(node, c) will read, so that a walk soon after does not
    // wait on memory.
    void prefetch(std::uint32_t node, char32_t c) const {
        if (node == kNone || (node == kRoot && c < 0x10000)) return;
        const std::uint64_t h = hash(key(node, c));
        const std::uint64_t bit = (h >> 40) & kFilterMask;
        __builtin_prefetch(&filter_[bit >> 6]);
        __builtin_prefetch(&slots_[h & mask_]);
    }
    // 0 when no word ends at the node.
    std::uint32_t cost(std::uint32_t node) const { return nodes_[node].cost; }
    // The word's form; empty: its characters' usual forms.
    std::u32string_view form(std::uint32_t node) const {
        const Node& n = nodes_[node];
        return {pool_.data() + n.formAt, n.formLength};
    }
    // The cost of a character that no word holds.
    std::uint32_t unknownCost() const { return unknownCost_; }

    // A character's forms, the usual one first; empty when it stays as it is.
    const std::vector<std::u32string>& formsOf(char32_t c) const {
        static const std::vector<std::u32string> none;
        if (c < 0x10000) {
            const std::uint16_t i = chars_[c].forms;
            return i == 0 ? none : forms_[i - 1];
        }
        const auto it = otherForms_.find(c);
        return it == otherForms_.end() ? none : forms_[it->second];
    }
    std::size_t wordCount() const { return words_; }

    // A BMP character's usual form when that is one character (the character itself when it
    // stays); 0 when it is longer.
    char32_t usualChar(char32_t c) const { return chars_[c].usual; }

    // Whether the character's form may hang on the words around it: it has several forms, or
    // some word writes it otherwise than its usual form. A run of characters none of which
    // does converts the same however it is cut.
    bool dependsOnWords(char32_t c) const { return c >= 0x10000 || chars_[c].dependent != 0; }

  private:
    struct Node {
        std::uint32_t cost = 0;
        std::uint32_t formAt = 0;
        std::uint32_t formLength = 0;
    };
    // What a walk and a character's writing read of a BMP character, together, so that each
    // character of a text costs one line of the cache rather than one in each of four tables.
    struct alignas(16) CharEntry {
        Step root;               // from the root by this character
        char32_t usual = 0;      // as usualChar()
        std::uint16_t forms = 0;  // 1 + its place in forms_; 0: none
        std::uint8_t dependent = 0;
    };
    struct Slot {
        std::uint64_t key = 0;  // 0: empty (no node has the root's child key 0)
        Step step;
    };

    static std::uint64_t key(std::uint32_t node, char32_t c) {
        return (std::uint64_t{node} << 22) | (std::uint64_t{c} + 1);
    }
    Step lookUp(std::uint64_t k) const {
        // Most searches find nothing: a bit per key's hash in a table small enough for the
        // cache says so before the slots are read.
        const std::uint64_t h = hash(k);
        const std::uint64_t bit = (h >> 40) & kFilterMask;
        if (((filter_[bit >> 6] >> (bit & 63)) & 1) == 0) return {};
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            if (slots_[i].key == k) return slots_[i].step;
            if (slots_[i].key == 0) return {};
        }
    }
    static std::uint64_t hash(std::uint64_t k) {
        k *= 0x9E3779B97F4A7C15ull;
        return k ^ (k >> 29);
    }
    static constexpr std::uint64_t kFilterMask = (std::uint64_t{1} << 21) - 1;
    std::uint32_t childOrNew(std::uint32_t node, char32_t c);
    void insert(std::uint64_t k, std::uint32_t node);
    // Sets the cost of the word that ends at the node `c` leads to from `parent`, and whether
    // it has a form of its own.
    void setWord(std::uint32_t parent, char32_t c, std::uint32_t cost, bool hasForm);
    // Marks the node `c` leads to from `parent` as one that longer words go on from.
    void setLeadsOn(std::uint32_t parent, char32_t c);
    Step& stepAt(std::uint32_t parent, char32_t c);
    // Walks to the word's node, making what is missing; `parent` is left at the one before.
    std::uint32_t place(std::u32string_view word, std::uint32_t& parent);
    void grow();
    void rehash(std::size_t size);
    void markDependent(std::u32string_view word, std::u32string_view form);

    std::vector<Node> nodes_;
    std::vector<CharEntry> chars_;  // by BMP character
    std::vector<Slot, LargePageAllocator<Slot>> slots_;
    std::vector<std::uint64_t> filter_ = std::vector<std::uint64_t>((kFilterMask + 1) / 64);
    std::size_t mask_ = 0, used_ = 0;
    std::u32string pool_;
    std::vector<std::vector<std::u32string>> forms_;
    std::unordered_map<char32_t, std::uint32_t> otherForms_;
    std::uint32_t unknownCost_ = 0, lowestCost_ = 0xFFFFFFFF;
    std::size_t words_ = 0;
};

}  // namespace tesmadil::words
