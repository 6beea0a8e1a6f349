#include "core/engine/TwoPassConversion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/encoding/ConvertedTextMark.h"
#include "core/encoding/EncodingTables.h"
#include "core/engine/FinalForm.h"
#include "core/encoding/GbkWalk.h"
#include "core/engine/RoomToWrite.h"
#include "core/engine/TextConversion.h"
#include "core/kernels/Utf8Steps.h"
#include "core/encoding/ValidPrefix.h"

namespace tesmadil {
namespace {

constexpr std::uint32_t kByteOrderMark = 0xFEFF;

// A character whose final form hangs on the rest of the text, met in a one reading of a
// decoded text before that was known.
struct HangingForm {};

bool holdsEveryCharacter(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf16Le ||
           encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Gb18030;
}

bool hasByteOrderMark(TextEncoding encoding) {
    return !byteOrderMark(encoding).empty();
}

// What the first reading must learn of the text: the presence of the few strings the table's
// one pass can ask about (with the built-in table, one or two), or of every pair when they are
// many.
BytePresence presenceFor(const CharDictionary& dictionary, Direction direction, bool annotate,
                         const ExpansionCache* tables) {
    if (tables) {
        return tables->tracksPresence() ? BytePresence(tables->asked()) : BytePresence();
    }
    auto asked = CharExpansion::askedStrings(dictionary, direction, annotate,
                                             ExpansionCache::kMostAsked);
    return asked ? BytePresence(std::move(*asked)) : BytePresence();
}

// A one reading watches the text for the characters whose form hangs on the watched one, a
// search through each piece for each; past this many, two readings cost less.
constexpr std::size_t kMostHanging = 8;


}  // namespace

TwoPassConversion::TwoPassConversion(const CharDictionary& dictionary, Direction direction,
                                     bool annotate, TextEncoding input,
                                     std::optional<TextEncoding> output)
    : dictionary_(dictionary),
      direction_(direction),
      annotate_(annotate),
      input_(input),
      output_(output),
      state_(freshState()),
      forms_(outputEncoding(), annotate_) {
    forms_.stopBefore(&state_.stops);
}

TwoPassConversion::TwoPassConversion(const ExpansionCache& tables, TextEncoding input,
                                     std::optional<TextEncoding> output)
    : dictionary_(tables.dictionary()),
      tables_(&tables),
      direction_(tables.direction()),
      annotate_(tables.annotate()),
      input_(input),
      output_(output),
      state_(freshState()),
      forms_(outputEncoding(), annotate_) {
    forms_.stopBefore(&state_.stops);
}

TwoPassConversion::State TwoPassConversion::freshState() const {
    State fresh;
    fresh.presence = presenceFor(dictionary_, direction_, annotate_, tables_);
    // A watch of the text's spelling with nothing seen yet, where the watched strings suit one:
    // the shared tables', prepared once (a copy shares its table), or one of its own.
    const std::vector<std::string>& watched = fresh.presence.watched();
    if (!watched.empty() && SpellingWatch::suits(watched)) {
        const SpellingWatch* shared = tables_ ? tables_->spellingWatch() : nullptr;
        if (shared) {
            fresh.spellingWatch.emplace(*shared);
        } else {
            fresh.spellingWatch.emplace(watched);
        }
    }
    return fresh;
}

const CharExpansion* TwoPassConversion::expansionWhere(const CharExpansion::Occurs& occurs) {
    if (tables_ && tables_->tracksPresence()) {
        unsigned present = 0;
        bool known = true;
        for (std::size_t k = 0; k < tables_->asked().size() && known; ++k) {
            const std::optional<bool> occurring = occurs(tables_->asked()[k]);
            known = occurring.has_value();
            if (occurring == true) present |= 1u << k;
        }
        if (known) {
            if (const ExpansionCache::Forms* forms = tables_->forms(present))
                return &forms->expansion();
        }
    }
    state_.ownExpansion.reset();  // first, so that the new table takes the old one's memory
    state_.ownExpansion = CharExpansion::build(dictionary_, direction_, annotate_, occurs);
    return state_.ownExpansion ? &*state_.ownExpansion : nullptr;
}

bool TwoPassConversion::byteForByte() const {
    return outputEncoding() == input_ &&
           (input_ == TextEncoding::Gbk || input_ == TextEncoding::Gb18030);
}

template <class Visit>
void TwoPassConversion::read(Reader& reader, TextEncoding encoding, std::string_view piece,
                             bool last, Visit&& visit) {
    std::string_view text = piece;
    if (!reader.pending.empty()) {
        reader.pending.append(piece);
        text = reader.pending;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const DecodedChar c = decodeChar(encoding, text.substr(at));
        if (c.status == DecodedChar::Incomplete && !last) break;
        if (c.status != DecodedChar::Ok) throw EncodingError(encodingName(encoding), reader.offset + at);
        const bool mark = !reader.started && c.codePoint == kByteOrderMark &&
                          hasByteOrderMark(encoding);
        reader.started = true;
        reader.markSeen = reader.markSeen || mark;
        if (!mark) visit(c.codePoint, reader.offset + at);
        at += c.length;
    }
    reader.offset += at;
    std::string rest(text.substr(at));
    reader.pending.swap(rest);
}

// Writes a character's GB18030 bytes at `o` (room for four); returns how many.
std::size_t TwoPassConversion::spellInto(std::uint32_t cp, char* o) {
    state_.scratchOut.clear();
    encodeChar(TextEncoding::Gb18030, cp, state_.scratchOut);
    std::memcpy(o, state_.scratchOut.data(), state_.scratchOut.size());
    return state_.scratchOut.size();
}

template <class Visit>
std::string_view TwoPassConversion::finishCutChar(Reader& reader, TextEncoding encoding,
                                                 std::string_view piece, Visit&& visit) {
    // The character the last piece cut off, completed a byte at a time, so that the quick walks
    // can take the rest of this piece.
    std::size_t fed = 0;
    while (!reader.pending.empty() && fed < piece.size() && fed < 4) {
        read(reader, encoding, piece.substr(fed, 1), false, visit);
        ++fed;
    }
    return piece.substr(fed);
}

void TwoPassConversion::scan(std::string_view piece, bool last) {
    state_.scanned += piece.size();
    const auto toTableForm = [this](std::uint32_t cp, std::uint64_t) {
        // GB18030 holds every character, and its bytes are the GBK bytes for GBK's characters.
        if (state_.checking) return;
        if (state_.spellingWatch) {
            state_.spellingWatch->visit(cp);
        } else {
            encodeChar(TextEncoding::Gb18030, cp, state_.tableForm);
        }
    };
    const bool decoding = input_ != TextEncoding::Gbk && input_ != TextEncoding::Gb18030;
    if (state_.spellingWatch && decoding && !piece.empty() && !state_.checking) state_.spellingWatch->prepare();
    const auto nothing = [](std::uint32_t, std::uint64_t) {};
    if (input_ == TextEncoding::Gbk && byteForByte()) {
        state_.presence.feed(piece);
    } else if (input_ == TextEncoding::Gb18030 || input_ == TextEncoding::Gbk) {
        // The table's form is the text itself; it only has to be valid.
        if (!state_.checking) state_.presence.feed(piece);
        if (input_ == TextEncoding::Gbk) piece = finishCutChar(state_.scanReader, input_, piece, nothing);
        if (input_ == TextEncoding::Gbk && state_.scanReader.pending.empty()) {
            const std::size_t valid = validGbkPrefix(piece);
            state_.scanReader.offset += valid;
            if (valid > 0) state_.scanReader.started = true;
            piece.remove_prefix(valid);
        }
        read(state_.scanReader, input_, piece, last, nothing);
    } else {
        state_.tableForm.clear();
        if (input_ == TextEncoding::Utf8) {
            piece = finishCutChar(state_.scanReader, TextEncoding::Utf8, piece, toTableForm);
            piece = scanUtf8(state_.scanReader, piece);
        }
        read(state_.scanReader, input_, piece, last, toTableForm);
        state_.presence.feed(state_.tableForm);
    }
}

void TwoPassConversion::startConverting() {
    state_.converting = true;
    if (state_.scanned == 0) return;  // nothing to convert: no table to build
    if (state_.spellingWatch && input_ != TextEncoding::Gbk && input_ != TextEncoding::Gb18030) {
        // The text was decoded: what the watch saw in its spelling is the presence.
        for (std::size_t k = 0; k < state_.presence.watched().size(); ++k) {
            if (state_.spellingWatch->seen(k)) state_.presence.markSeen(k);
        }
    }
    const auto occurs = [this](std::string_view x) { return state_.presence.contains(x); };
    useExpansion(expansionWhere(occurs));
}

void TwoPassConversion::useExpansion(const CharExpansion* expansion) {
    state_.expansion = expansion;
    forms_.use(expansion);
}

// GBK byte for byte: the piece through the one pass, a lead byte at its end carried over.
void TwoPassConversion::convertByteForByte(std::string_view piece, bool last, std::string& out) {
    // A lead byte the last piece ended with goes with this piece's first byte; the rest of
    // the piece is converted where it lies, not copied behind it.
    if (!state_.carry.empty() && !piece.empty()) {
        const char head[2] = {state_.carry[0], piece[0]};
        const std::size_t taken =
            state_.expansion->convert(std::string_view(head, 2), last && piece.size() == 1, out);
        state_.carry.assign(head + taken, 2 - taken);
        piece.remove_prefix(1);
        if (!state_.carry.empty()) {
            // Not taken together (only the last byte of all may be left): carried again.
            const std::string rest = state_.carry + std::string(piece);
            state_.carry.clear();
            convertByteForByte(rest, last, out);
            return;
        }
    }
    if (!state_.carry.empty()) {
        // The text's last byte: converted on its own.
        state_.expansion->convert(state_.carry, last, out);
        if (last) state_.carry.clear();
        return;
    }
    const std::size_t taken = state_.expansion->convert(piece, last, out);
    state_.carry.assign(piece.substr(taken));
}

bool TwoPassConversion::marksOutput() const {
    return marksConvertedText(outputEncoding(), inputMarked());
}

bool TwoPassConversion::oneReading() const {
    if (state_.presence.watched().size() != 1 || state_.presence.watched()[0].size() > 2) return false;
    if (byteForByte()) return input_ == TextEncoding::Gbk;
    // Decoded: only the quick walks' encodings, and an output in which nothing can fail.
    return (input_ == TextEncoding::Utf8 || input_ == TextEncoding::Gbk) &&
           holdsEveryCharacter(outputEncoding());
}

bool TwoPassConversion::check(std::string_view piece, bool last) {
    state_.checking = true;
    scan(piece, last);
    return input_ == TextEncoding::Utf8 || (input_ == TextEncoding::Gbk && !byteForByte());
}

bool TwoPassConversion::prepareOneReading() {
    // Converted as if the watched character did not occur: then no entry replaces it, so any
    // character whose form holds it would come out otherwise if it did occur, and no other
    // character would (nor the character itself, which only matters where it occurs).
    const std::string& watched = state_.presence.watched()[0];
    if (watched.size() != 2 || !gbk::isLeadByte(static_cast<unsigned char>(watched[0])))
        return false;
    const CharExpansion* absent =
        expansionWhere([](std::string_view) { return std::optional<bool>(false); });
    if (!absent) return false;
    // From the shared tables, the characters that hang on it are worked out once too.
    const ExpansionCache::Forms* shared =
        tables_ && tables_->tracksPresence() ? tables_->forms(0) : nullptr;
    auto holding = shared && &shared->expansion() == absent
                       ? shared->charactersHolding(watched, kMostHanging)
                       : absent->charactersHolding(watched, kMostHanging);
    if (!holding) return false;
    std::vector<std::string> hanging = std::move(*holding);
    if (!byteForByte()) {
        // A decoded text is watched through its characters: the string's own character, and
        // the characters that hang on it. Its bytes must be a whole character's (a trail byte
        // of 0x40 or more), which no four-byte spelling holds; across two characters it is not
        // looked for, which matters only if a hanging character comes, and then the first
        // reading starts over.
        const DecodedChar own = decodeChar(TextEncoding::Gbk, watched);
        if (own.status != DecodedChar::Ok || own.length != 2 ||
            static_cast<unsigned char>(watched[1]) < 0x40)
            return false;
        state_.watchedChar = own.codePoint;
        state_.stops = {own.codePoint};
        for (const std::string& code : hanging) {
            const DecodedChar c = decodeChar(TextEncoding::Gbk, code);
            if (c.status != DecodedChar::Ok) return false;
            state_.stops.push_back(c.codePoint);
        }
        state_.converting = true;
        useExpansion(absent);
        state_.hanging.emplace(std::move(hanging));
        return true;
    }
    state_.hanging.emplace(std::move(hanging));
    state_.expansion = absent;
    return true;
}

bool TwoPassConversion::isStop(std::uint32_t cp) const {
    return std::find(state_.stops.begin(), state_.stops.end(), cp) != state_.stops.end();
}

// Before a decoded character is written in a one reading: the watched string's own character
// makes every form known; one whose form hangs on it, met before that, ends the one reading.
void TwoPassConversion::passStop(std::uint32_t cp) {
    if (state_.stops.empty() || !isStop(cp)) return;
    if (cp != state_.watchedChar) throw HangingForm{};
    state_.watchedSeen = true;
    state_.stops.clear();
    state_.presence.markSeen(0);
    const auto occurs = [this](std::string_view x) { return state_.presence.contains(x); };
    state_.expansion = nullptr;
    const CharExpansion* present = expansionWhere(occurs);
    if (!present) throw std::logic_error("the table's one pass failed part-way");
    useExpansion(present);
}

bool TwoPassConversion::convertDecodedOnce(std::string_view piece, bool last, std::string& out) {
    state_.scanned += piece.size();
    if (state_.scanned == 0) {
        if (last) convert(piece, last, out);  // an empty text
        return true;
    }
    // Made at the first bytes, so that an empty text costs nothing.
    if (!state_.hanging && !prepareOneReading()) {
        state_.scanned = 0;
        state_.restart = 0;
        return false;
    }
    std::string head;
    if (!state_.markWritten && input_ == TextEncoding::Utf8) {
        // Whether the text starts with a byte-order mark, which goes out again: known from its
        // first three bytes, which may come in more than one piece.
        constexpr std::string_view kMark = "\xEF\xBB\xBF";
        if (!state_.onceHead.empty() || (piece.size() < kMark.size() && !last)) {
            state_.onceHead.append(piece);
            if (state_.onceHead.size() < kMark.size() && !last && kMark.starts_with(state_.onceHead))
                return true;
            head.swap(state_.onceHead);
            piece = head;
        }
        state_.onceMarked = piece.starts_with(kMark);
    }
    const std::size_t before = out.size();
    Reader saved = state_.convertReader;
    const bool markWas = state_.markWritten;
    try {
        convertDecoded(piece, last, out);
    } catch (const HangingForm&) {
        // Nothing of the piece goes out. The first reading starts over, from the text's start:
        // what was seen so far of the string across characters is not known. All but where
        // the second reading stands is as it was made.
        out.resize(before);
        State fresh = freshState();
        fresh.restart = saved.offset;
        fresh.restartCarry = std::move(saved.pending);
        saved.pending.clear();
        fresh.convertReader = std::move(saved);
        fresh.markWritten = markWas;
        state_ = std::move(fresh);
        useExpansion(nullptr);
        return false;
    }
    return true;
}

bool TwoPassConversion::convertOnce(std::string_view piece, bool last, std::string& out) {
    if (!byteForByte()) return convertDecodedOnce(piece, last, out);
    state_.scanned += piece.size();
    state_.presence.feed(piece);
    // Made at the first bytes, so that an empty text costs nothing.
    if (!state_.hanging && !piece.empty()) {
        const std::string& watched = state_.presence.watched()[0];
        if (state_.presence.contains(watched) == true && watched.size() == 2 &&
            gbk::isLeadByte(static_cast<unsigned char>(watched[0]))) {
            // Seen in the first piece: every form is known from the start, and no character
            // need be watched for. (A short text often holds it; one table is made, not two.)
            const auto occurs = [this](std::string_view x) { return state_.presence.contains(x); };
            state_.expansion = expansionWhere(occurs);
            if (!state_.expansion) {
                state_.restart = 0;
                return false;
            }
            state_.watchedSeen = true;
            state_.hanging.emplace(std::vector<std::string>());
        } else if (!prepareOneReading()) {
            state_.restart = 0;
            return false;
        }
    }
    if (!state_.watchedSeen && state_.presence.contains(state_.presence.watched()[0]) == true) {
        // Seen: the form of every character is known now, and none whose form hangs on it
        // has gone out yet.
        state_.watchedSeen = true;
        const auto occurs = [this](std::string_view x) { return state_.presence.contains(x); };
        state_.expansion = nullptr;
        state_.expansion = expansionWhere(occurs);
        // Part of the text has gone out by the one pass: a table that takes it only while the
        // string is absent (none the converter has) must not lose the rest silently.
        if (!state_.expansion) throw std::logic_error("the table's one pass failed part-way");
    }
    if (!state_.watchedSeen && state_.hanging) {
        state_.hanging->feed(piece);
        for (const std::string& code : state_.hanging->watched()) {
            if (state_.hanging->contains(code) == true) {
                // From the character before this piece that is still carried, by two readings.
                state_.restart = state_.onceOffset - state_.carry.size();
                state_.restartCarry = std::move(state_.carry);
                state_.carry.clear();
                state_.expansion = nullptr;
                state_.ownExpansion.reset();
                return false;
            }
        }
    }
    state_.onceOffset += piece.size();
    if (state_.expansion) convertByteForByte(piece, last, out);
    return true;
}

void TwoPassConversion::convert(std::string_view piece, bool last, std::string& out) {
    if (!state_.converting) startConverting();
    if (state_.scanned == 0) {
        if (!state_.markWritten) out += emptyConvertedText(outputEncoding());
        state_.markWritten = true;
        return;
    }
    if (!state_.expansion) {
        // Entries the one pass cannot take: the whole text, entry by entry, at the end.
        state_.whole.append(piece);
        if (!last) return;
        std::string tableBytes;
        if (byteForByte()) {
            tableBytes.swap(state_.whole);
        } else {
            Reader reader;
            read(reader, input_, state_.whole, true, [&](std::uint32_t cp, std::uint64_t) {
                encodeChar(TextEncoding::Gb18030, cp, tableBytes);
            });
        }
        const std::string converted =
            convertEntryByEntry(dictionary_, tableBytes, direction_, annotate_);
        if (byteForByte()) {
            out += converted;
            return;
        }
        if (marksOutput()) out += byteOrderMark(outputEncoding());
        Reader reader;
        read(reader, TextEncoding::Gb18030, converted, true, [&](std::uint32_t cp, std::uint64_t at) {
            if (!encodeChar(outputEncoding(), cp, out)) throwCannotWrite(cp, at, outputEncoding());
        });
        return;
    }
    if (byteForByte()) {
        convertByteForByte(piece, last, out);
        return;
    }
    convertDecoded(piece, last, out);
}

// A decoded text: each character's final form written in the output encoding.
void TwoPassConversion::convertDecoded(std::string_view piece, bool last, std::string& out) {
    if (!state_.markWritten) {
        state_.markWritten = true;
        if (marksOutput()) out += byteOrderMark(outputEncoding());
    }
    const auto write = [&](std::uint32_t cp, std::uint64_t offset) {
        passStop(cp);
        forms_.write(cp, offset, out);
    };
    if (input_ == TextEncoding::Utf8 || input_ == TextEncoding::Gbk)
        piece = finishCutChar(state_.convertReader, input_, piece, write);
    // The quick walks take what they can; a character they leave goes by the general rule, one
    // at a time, and they go on after it.
    const bool quick = input_ == TextEncoding::Gbk || input_ == TextEncoding::Utf8;
    while (quick && !piece.empty() && state_.convertReader.pending.empty()) {
        if (input_ == TextEncoding::Utf8 && !state_.convertReader.started &&
            piece.substr(0, 3) == "\xEF\xBB\xBF")
            break;  // the mark, which the general walk skips
        const std::size_t taken =
            input_ == TextEncoding::Gbk ? forms_.walkGbk(piece, state_.convertReader.offset, out)
                                        : forms_.walkUtf8(piece, state_.convertReader.offset, out);
        state_.convertReader.offset += taken;
        if (taken > 0) state_.convertReader.started = true;
        piece.remove_prefix(taken);
        if (piece.empty()) break;
        const DecodedChar c = decodeChar(input_, piece);
        if (c.status != DecodedChar::Ok) break;  // cut or not valid: the general walk says
        passStop(c.codePoint);
        state_.convertReader.started = true;
        forms_.write(c.codePoint, state_.convertReader.offset, out);
        state_.convertReader.offset += c.length;
        piece.remove_prefix(c.length);
    }
    read(state_.convertReader, input_, piece, last, write);
}

// The first reading of UTF-8 on its own: the text checked only, or its characters watched or
// spelled in GB18030 by table. Returns what is left for the general walk: a character cut at
// the end, or anything not valid, which that walk then reports.
std::string_view TwoPassConversion::scanUtf8(Reader& reader, std::string_view piece) {
    if (!reader.pending.empty() || (!reader.started && piece.substr(0, 3) == "\xEF\xBB\xBF"))
        return piece;
    const std::size_t taken = state_.checking        ? validUtf8Prefix(piece)
                              : state_.spellingWatch ? watchUtf8(piece)
                                                     : spellUtf8(piece);
    reader.offset += taken;
    if (taken > 0) reader.started = true;
    return piece.substr(taken);
}

// Each character of a UTF-8 piece checked against the watched strings, nothing written: the
// bytes taken.
std::size_t TwoPassConversion::watchUtf8(std::string_view piece) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    SpellingWatch& watch = *state_.spellingWatch;
    const std::uint16_t* const parts = watch.table();
    unsigned previous, seen;
    watch.takeState(previous, seen);
    while (p < end) {
        for (std::uint32_t cp; end - p >= 4 && kernels::threeByteUtf8(p, cp); p += 3)
            SpellingWatch::step(parts[cp], previous, seen);
        if (p >= end) break;
        std::uint32_t cp = *p;
        std::size_t length = cp < 0x80 ? 1 : kernels::shortUtf8(p, end, cp);
        if (length == 0) {
            const DecodedChar c = decodeChar(
                TextEncoding::Utf8, std::string_view(reinterpret_cast<const char*>(p),
                                                     static_cast<std::size_t>(end - p)));
            if (c.status != DecodedChar::Ok) break;
            cp = c.codePoint;
            length = c.length;
        }
        SpellingWatch::step(cp < 0x10000 ? parts[cp] : watch.partOf(cp), previous, seen);
        p += length;
    }
    watch.putState(previous, seen);
    return static_cast<std::size_t>(p - begin);
}

// Each character of a UTF-8 piece's GB18030 bytes appended to state_.tableForm, by table: the
// bytes taken.
std::size_t TwoPassConversion::spellUtf8(std::string_view piece) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    const std::uint32_t* const spellings = gb18030BmpSpellings();
    std::size_t used = state_.tableForm.size();
    // GB18030 takes at most twice the bytes of UTF-8 for a character (two for four).
    makeRoomToWrite(state_.tableForm, used + 2 * piece.size());
    char* o = state_.tableForm.data();
    while (p < end) {
        std::uint32_t cp = *p;
        if (cp < 0x80) {
            o[used++] = static_cast<char>(cp);
            ++p;
            continue;
        }
        std::size_t length = kernels::shortUtf8(p, end, cp);
        if (length == 0) {
            // Four bytes, or cut, or not valid: one character by the general rule.
            const DecodedChar c = decodeChar(TextEncoding::Utf8,
                                             std::string_view(reinterpret_cast<const char*>(p),
                                                              static_cast<std::size_t>(end - p)));
            if (c.status != DecodedChar::Ok) break;
            used += spellInto(c.codePoint, o + used);
            p += c.length;
            continue;
        }
        const std::uint32_t spelling = spellings[cp];
        if (spelling > 0xFFFF) {
            used += spellInto(cp, o + used);
            p += length;
            continue;
        }
        o[used++] = static_cast<char>(spelling >> 8);
        o[used++] = static_cast<char>(spelling & 0xFF);
        p += length;
    }
    state_.tableForm.resize(used);
    return static_cast<std::size_t>(p - begin);
}

}  // namespace tesmadil
