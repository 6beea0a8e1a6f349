#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/engine/CharDictionary.h"
#include "core/engine/CharExpansion.h"
#include "core/engine/Direction.h"
#include "core/engine/SpellingWatch.h"
#include "core/encoding/TextCodec.h"

namespace tesmadil {

// A table's one-pass forms for a direction and annotation, made once and shared by every text
// after. Which entries apply hangs only on which of a few strings (the ones the table can ask
// about) a text holds, so there is one CharExpansion for each way they occur, each built the
// first time a text needs it. What is built never changes, so any number of threads may use
// one cache at once. The dictionary must outlive it.
class ExpansionCache {
  public:
    // At most this many strings are tracked, as the converter's first reading tracks them.
    static constexpr std::size_t kMostAsked = 16;
    // At most this many forms are kept (each half a megabyte and more); past that, a text that
    // holds the strings another way is left to the engine's other walks, which make tables for
    // that text alone. Real texts show few ways.
    static constexpr std::size_t kMostKept = 64;

    ExpansionCache(const CharDictionary& dictionary, Direction direction, bool annotate);
    ExpansionCache(const ExpansionCache&) = delete;
    ExpansionCache& operator=(const ExpansionCache&) = delete;

    const CharDictionary& dictionary() const { return dictionary_; }
    Direction direction() const { return direction_; }
    bool annotate() const { return annotate_; }

    // Whether the strings the table can ask about are few enough to be tracked: otherwise
    // nothing else here serves, and a text is converted another way.
    bool tracksPresence() const { return tracked_; }
    const std::vector<std::string>& asked() const { return asked_; }

    // Bit k set when asked()[k] occurs in these GBK bytes, at any offset.
    unsigned presenceIn(std::string_view gbk) const;
    // The watch of the same strings in a decoded text's GB18030 spelling, prepared; null when
    // they are too many or too long for one (spell the text out and ask presenceIn()).
    const SpellingWatch* spellingWatch() const;

    // A decoded character's final form in one output encoding, by BMP code point, all worked
    // out at once: most characters are themselves, the table's give a form of a few bytes.
    struct DecodedForms {
        static constexpr std::uint32_t kSame = 0;  // the character itself
        static constexpr std::uint32_t kUnwritable = 0xFFFFFFFF;  // failing says which
        static constexpr std::uint32_t kLong = 0xFFFFFFFE;  // worked out at each use
        std::vector<std::uint32_t> at;  // kSame, a mark, or offset << 8 | length in arena
        std::string arena;
        std::unordered_map<std::uint32_t, std::uint32_t> failing;  // code point: the one failing
        std::string_view form(std::uint32_t entry) const {
            return std::string_view(arena).substr(entry >> 8, entry & 0xFF);
        }
    };

    // What a text that holds exactly the asked strings of `present` converts with.
    class Forms {
      public:
        explicit Forms(CharExpansion expansion) : expansion_(std::move(expansion)) {}
        const CharExpansion& expansion() const { return expansion_; }
        // Made the first time an encoding needs it.
        const DecodedForms& decoded(TextEncoding output) const;
        // expansion().charactersHolding(watched, most), worked out at the first call: every
        // call must ask the same.
        const std::optional<std::vector<std::string>>& charactersHolding(std::string_view watched,
                                                                         std::size_t most) const;

      private:
        CharExpansion expansion_;
        mutable std::once_flag holdingOnce_;
        mutable std::optional<std::vector<std::string>> holding_;
        mutable std::once_flag once_[kEncodingCount];
        mutable DecodedForms decoded_[kEncodingCount];
    };

    // Null when the entries that then apply cannot go into one pass (entry by entry is
    // needed), or when kMostKept ways are kept already: the text is converted another way.
    // Throws ListIndexError as CharExpansion::build does.
    const Forms* forms(unsigned present) const;

  private:
    struct Built {
        std::once_flag once;
        std::optional<Forms> forms;
    };
    std::optional<CharExpansion> build(unsigned present) const;

    const CharDictionary& dictionary_;
    Direction direction_;
    bool annotate_;
    std::vector<std::string> asked_;
    bool tracked_ = false;
    bool watchable_ = false;
    // By presence, once made: read without the lock, which guards making them.
    std::unique_ptr<std::atomic<Built*>[]> byPresence_;
    mutable std::mutex keptLock_;
    mutable std::vector<std::unique_ptr<Built>> kept_;
    mutable std::once_flag watchOnce_;
    mutable std::optional<SpellingWatch> watch_;
};

}  // namespace tesmadil
