/*
 * Builds and keeps a table's one-pass forms, one for each pattern of which asked strings a text
 * holds. The constructor asks the table which strings matter; presenceIn() or the spelling watch
 * turns a text into a bit mask, and forms() maps that mask to a slot whose CharExpansion is built
 * under call_once at the first request. decoded() then lays out every BMP code point's final form
 * for one output encoding in a single arena, so a decoded text is written by lookup.
 */
#include "core/engine/ExpansionCache.h"

#include "core/engine/FinalForm.h"

namespace tesmadil {

ExpansionCache::ExpansionCache(const CharDictionary& dictionary, Direction direction,
                               bool annotate)
    : dictionary_(dictionary), direction_(direction), annotate_(annotate) {
    auto asked = CharExpansion::askedStrings(dictionary, direction, annotate, kMostAsked);
    tracked_ = asked.has_value();
    if (!tracked_) return;
    asked_ = std::move(*asked);
    watchable_ = SpellingWatch::suits(asked_);
    // One slot for each subset of the asked strings, indexed by the presence mask: for example,
    // three asked strings give 1 << 3 = 8 slots.
    byPresence_ = std::make_unique<std::atomic<Built*>[]>(std::size_t{1} << asked_.size());
}

unsigned ExpansionCache::presenceIn(std::string_view gbk) const {
    unsigned present = 0;
    for (std::size_t k = 0; k < asked_.size(); ++k) {
        // Bit k follows the order of asked_, and a match counts at any byte offset, not only at a
        // character boundary.
        if (gbk.find(asked_[k]) != std::string_view::npos) present |= 1u << k;
    }
    return present;
}

const SpellingWatch* ExpansionCache::spellingWatch() const {
    if (!watchable_) return nullptr;
    std::call_once(watchOnce_, [this] {
        watch_.emplace(asked_);
        watch_->prepare();
    });
    return &*watch_;
}

std::optional<CharExpansion> ExpansionCache::build(unsigned present) const {
    const auto occurs = [&](std::string_view x) -> std::optional<bool> {
        for (std::size_t k = 0; k < asked_.size(); ++k) {
            if (asked_[k] == x) return (present >> k & 1) != 0;
        }
        // build() gets an answer only for asked strings, read from the mask.
        return std::nullopt;  // not among the strings asked: cannot be told
    };
    return CharExpansion::build(dictionary_, direction_, annotate_, occurs);
}

const ExpansionCache::Forms* ExpansionCache::forms(unsigned present) const {
    std::atomic<Built*>& slot = byPresence_[present];
    // The acquire load pairs with the release store below, so a non-null pointer is seen fully
    // made. The second load under the lock keeps two threads from each making a Built for one
    // mask.
    Built* built = slot.load(std::memory_order_acquire);
    if (!built) {
        const std::lock_guard<std::mutex> lock(keptLock_);
        built = slot.load(std::memory_order_relaxed);
        // Once kMostKept are made, new masks keep a null slot and get nullptr every time.
        if (!built && kept_.size() < kMostKept) {
            built = kept_.emplace_back(std::make_unique<Built>()).get();
            slot.store(built, std::memory_order_release);
        }
    }
    if (!built) return nullptr;
    // Built outside the lock, once, while other threads look up other forms.
    std::call_once(built->once, [&] {
        // When build gives nothing, forms stays empty and every later call returns nullptr without
        // building again.
        if (auto expansion = build(present)) built->forms.emplace(std::move(*expansion));
    });
    return built->forms ? &*built->forms : nullptr;
}

const std::optional<std::vector<std::string>>& ExpansionCache::Forms::charactersHolding(
    std::string_view watched, std::size_t most) const {
    // The first call's arguments decide the kept answer.
    std::call_once(holdingOnce_, [&] { holding_ = expansion_.charactersHolding(watched, most); });
    return holding_;
}

const ExpansionCache::DecodedForms& ExpansionCache::Forms::decoded(TextEncoding output) const {
    const auto index = static_cast<std::size_t>(output);
    std::call_once(once_[index], [&] {
        DecodedForms& made = decoded_[index];
        made.at.assign(0x10000, DecodedForms::kSame);
        // No form starts at 0, so that an empty one (0 << 8 | 0) is not taken for kSame.
        made.arena.assign(1, '\0');
        const std::uint16_t* const gbkCodes = gbkCodesOfBmp();
        for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
            // ASCII is keyed by itself, anything else by its GBK code, where 0 means there is
            // none.
            const unsigned code = cp < 0x80 ? cp : gbkCodes[cp];
            if (code == 0 && cp != 0) continue;  // not GBK's: goes out as it came in
            if (expansion_.leavesAlone(code)) continue;
            const std::size_t start = made.arena.size();
            std::uint32_t failing = 0;
            if (!appendFinalForm(expansion_, cp, output, made.arena, failing)) {
                // Cuts back any part of the form already appended, and keeps the failing character
                // for the error message.
                made.arena.resize(start);
                made.at[cp] = DecodedForms::kUnwritable;
                made.failing[cp] = failing;
                continue;
            }
            const std::size_t length = made.arena.size() - start;
            // An entry packs the start into its upper 24 bits and the length into its low 8; for
            // example, start 5 and length 3 give 0x503. Anything larger is marked kLong and worked
            // out again at each use.
            if (length > 0xFF || start > 0xFFFFFF) {
                made.arena.resize(start);
                made.at[cp] = DecodedForms::kLong;
                continue;
            }
            made.at[cp] = static_cast<std::uint32_t>(start << 8 | length);
        }
    });
    return decoded_[index];
}

}  // namespace tesmadil
