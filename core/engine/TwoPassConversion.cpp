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
#include "core/engine/SameLengthUtf8.h"
#include "core/engine/TextConversion.h"
#include "core/encoding/ValidPrefix.h"

namespace tesmadil {
namespace {

constexpr std::uint32_t kByteOrderMark = 0xFEFF;

// A UTF-8 character of two or three bytes at `p`, decoded into `cp`: its length, or 0 for
// anything else (ASCII, four bytes, cut at `end`, or not valid), which the caller takes apart.
inline std::size_t shortUtf8(const unsigned char* p, const unsigned char* end, std::uint32_t& cp) {
    const unsigned c = *p;
    if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const std::uint32_t decoded = (c & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        if (decoded < 0x800 || (decoded >= 0xD800 && decoded <= 0xDFFF)) return 0;
        cp = decoded;
        return 3;
    }
    if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        cp = (c & 0x1F) << 6 | (p[1] & 0x3Fu);
        return 2;
    }
    return 0;
}

// A three-byte UTF-8 character at `p`, four bytes being readable there: checked with one load
// (the lead's top bits, both continuations), then no overlong form and no surrogate. Most of a
// Chinese text is such characters, and the walks take runs of them this way.
inline bool threeByteUtf8(const unsigned char* p, std::uint32_t& cp) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
    if ((w & 0xC0C0F0u) != 0x8080E0u) return false;
    cp = (w & 0x0Fu) << 12 | (w >> 8 & 0x3Fu) << 6 | (w >> 16 & 0x3Fu);
    return cp >= 0x800 && (cp & 0xF800) != 0xD800;
}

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
      state_(freshState()) {}

TwoPassConversion::TwoPassConversion(const ExpansionCache& tables, TextEncoding input,
                                     std::optional<TextEncoding> output)
    : dictionary_(tables.dictionary()),
      tables_(&tables),
      direction_(tables.direction()),
      annotate_(tables.annotate()),
      input_(input),
      output_(output),
      state_(freshState()) {}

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
    // The tables of final forms are made again at the first character that needs them. ASCII
    // that the table leaves alone is copied as it is wherever the output encoding writes ASCII so.
    forms_ = Forms();
    const TextEncoding output = outputEncoding();
    bool asciiSame = output != TextEncoding::Utf16Le && output != TextEncoding::Utf16Be;
    for (unsigned c = 0; c < 0x80 && asciiSame && expansion; ++c)
        asciiSame = expansion->leavesAlone(c);
    forms_.asciiSame = asciiSame;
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

void TwoPassConversion::cannotWrite(std::uint32_t cp, std::uint64_t offset) const {
    throwCannotWrite(cp, offset, outputEncoding());
}

void TwoPassConversion::writeForm(std::uint32_t cp, std::uint64_t offset, std::string& out) {
    const TextEncoding output = outputEncoding();
    state_.scratch.clear();
    // Only GBK's characters are in the table; any other goes out as it came in.
    if (cp >= 0x80 && (!encodeChar(TextEncoding::Gbk, cp, state_.scratch) || state_.scratch.size() != 2)) {
        if (!encodeChar(output, cp, out)) cannotWrite(cp, offset);
        return;
    }
    if (cp < 0x80) state_.scratch.assign(1, static_cast<char>(cp));
    const unsigned code = cp < 0x80 ? cp
                                    : static_cast<unsigned char>(state_.scratch[0]) << 8 |
                                          static_cast<unsigned char>(state_.scratch[1]);
    // Made at the first character, so that an empty text costs nothing here.
    forms_.formAt.make();
    std::uint32_t at = ~forms_.formAt[code];
    if (at == kUnknownForm) {
        const std::size_t start = forms_.formArena.size();
        std::uint32_t failing = 0;
        const bool writable = appendFinalForm(*state_.expansion, cp, output, forms_.formArena, failing);
        const std::size_t length = forms_.formArena.size() - start;
        // The quick walks keep 64 bytes of room; a longer form is worked out each time.
        if (!writable || length > 48 || start > 0xFFFFFF) {
            forms_.formArena.resize(start);
            forms_.unwritable[code] = writable ? 0 : failing;
            at = writable ? kLongForm : kUnwritableForm;
        } else {
            at = static_cast<std::uint32_t>(start) << 8 | static_cast<std::uint32_t>(length);
        }
        forms_.formAt[code] = ~at;
    }
    if (at == kUnwritableForm) cannotWrite(forms_.unwritable[code], offset);
    if (at == kLongForm) {
        // Longer than a slot holds (only odd dictionaries make such forms): worked out each time.
        std::uint32_t failing = 0;
        appendFinalForm(*state_.expansion, cp, output, out, failing);
        return;
    }
    out.append(forms_.formArena, at >> 8, at & 0xFF);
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
            if (!encodeChar(outputEncoding(), cp, out)) cannotWrite(cp, at);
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
        writeForm(cp, offset, out);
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
            input_ == TextEncoding::Gbk ? convertGbk(piece, out) : convertUtf8(piece, out);
        state_.convertReader.offset += taken;
        if (taken > 0) state_.convertReader.started = true;
        piece.remove_prefix(taken);
        if (piece.empty()) break;
        const DecodedChar c = decodeChar(input_, piece);
        if (c.status != DecodedChar::Ok) break;  // cut or not valid: the general walk says
        passStop(c.codePoint);
        state_.convertReader.started = true;
        writeForm(c.codePoint, state_.convertReader.offset, out);
        state_.convertReader.offset += c.length;
        piece.remove_prefix(c.length);
    }
    read(state_.convertReader, input_, piece, last, write);
}

// The first reading of UTF-8 on its own: each character's GB18030 bytes appended to state_.tableForm,
// by table. Returns what is left for the general walk: a character cut at the end, one of four
// bytes, or anything not valid, which that walk then reports.
std::string_view TwoPassConversion::scanUtf8(Reader& reader, std::string_view piece) {
    if (!reader.pending.empty() || (!reader.started && piece.substr(0, 3) == "\xEF\xBB\xBF"))
        return piece;
    if (state_.checking) {
        const std::size_t taken = validUtf8Prefix(piece);
        reader.offset += taken;
        if (taken > 0) reader.started = true;
        return piece.substr(taken);
    }
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    if (state_.spellingWatch) {
        // Each character checked against the watched strings, nothing written.
        SpellingWatch& watch = *state_.spellingWatch;
        const std::uint16_t* const parts = watch.table();
        unsigned previous, seen;
        watch.takeState(previous, seen);
        while (p < end) {
            for (std::uint32_t cp; end - p >= 4 && threeByteUtf8(p, cp); p += 3)
                SpellingWatch::step(parts[cp], previous, seen);
            if (p >= end) break;
            std::uint32_t cp = *p;
            std::size_t length = cp < 0x80 ? 1 : shortUtf8(p, end, cp);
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
        const auto taken = static_cast<std::size_t>(p - begin);
        reader.offset += taken;
        if (taken > 0) reader.started = true;
        return piece.substr(taken);
    }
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
        std::size_t length = shortUtf8(p, end, cp);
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
    const auto taken = static_cast<std::size_t>(p - begin);
    reader.offset += taken;
    if (taken > 0) reader.started = true;
    return piece.substr(taken);
}

// A quick walk's way out for one character: its final form by the general rule, written at
// `used` in `out` with room kept for `more` bytes after it; returns the new end.
std::size_t TwoPassConversion::appendForm(std::uint32_t cp, std::uint64_t offset, std::string& out,
                                          std::size_t used, std::size_t more) {
    state_.scratchOut.clear();
    writeForm(cp, offset, state_.scratchOut);
    if (out.size() - used < state_.scratchOut.size() + 64)
        makeRoomToWrite(out, used + state_.scratchOut.size() + more + 64);
    std::memcpy(out.data() + used, state_.scratchOut.data(), state_.scratchOut.size());
    return used + state_.scratchOut.size();
}

// GBK in, another encoding out: the characters are their own table codes, so each final form
// is found by the two bytes. Stops where the general walk must take over (a character cut at the
// end, the euro byte, bytes that are no character); returns the bytes taken.
std::size_t TwoPassConversion::convertGbk(std::string_view piece, std::string& out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    std::size_t used = out.size();
    makeRoomToWrite(out, used + 2 * piece.size() + 64);
    forms_.byGbkCode.forms.make();
    const QuickForm* const quick = forms_.byGbkCode.forms.data();
    while (p < end) {
        if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
        {
            // The common characters, with the output's room in registers (a write through
            // out.data() would make the string be read again at each step): ASCII left as it is,
            // and characters whose form is known and short.
            char* const room = out.data();
            const std::size_t roomEnd = out.size() - 64;
            const bool ascii = forms_.asciiSame;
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
        if (c < 0x80 && forms_.asciiSame) {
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
        const std::uint64_t offset = state_.convertReader.offset + static_cast<std::uint64_t>(p - begin);
        if (form.length == 0) {
            const DecodedChar decoded = decodeChar(
                TextEncoding::Gbk,
                std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
            if (decoded.status != DecodedChar::Ok) break;
            form = learnQuickForm(forms_.byGbkCode, code, decoded.codePoint, offset);
        }
        if (form.length == kQuickStop) break;
        char* o = out.data() + used;
        if (writeQuick(forms_.byGbkCode, form, code, o)) {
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
std::size_t TwoPassConversion::convertUtf8(std::string_view piece, std::string& out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* p = begin;
    const auto* const end = begin + piece.size();
    std::size_t used = out.size();
    makeRoomToWrite(out, used + piece.size() + 64);
    forms_.byCodePoint.forms.make();
    static_assert(sizeof(QuickForm) == 4);
    // UTF-8 out with ASCII as it is, and no form longer than its character as a rule: whole
    // blocks of such characters at once; after a block they cannot take, a character at a time
    // for a block's length.
    const bool blocks = forms_.asciiSame && !annotate_ && outputEncoding() == TextEncoding::Utf8 &&
                        sameLengthUtf8BlocksAvailable();
    const unsigned char* byCharacterUntil = p;
    while (p < end) {
        if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
        walkKnownUtf8(p, end, used, out, blocks, byCharacterUntil);
        if (p >= end || !convertOneUtf8Char(p, begin, end, used, out)) break;
    }
    out.resize(used);
    return static_cast<std::size_t>(p - begin);
}

// A run of three-byte characters whose forms are known and short, and of ASCII left as it is,
// up to the first that is not, or the room's end. UTF-8 out, the forms are three bytes too, and
// the walk keeps a fixed step, which lets the processor run several characters at once. A
// surrogate is not looked for: its form is never known, which ends the run, and the general
// walk refuses it.
void TwoPassConversion::walkKnownUtf8(const unsigned char*& p, const unsigned char* end,
                                      std::size_t& used, std::string& out, bool blocks,
                                      const unsigned char*& byCharacterUntil) {
    const QuickForm* const quick = forms_.byCodePoint.forms.data();
    char* const room = out.data();
    const std::size_t roomEnd = out.size() - 64;
    const bool ascii = forms_.asciiSame;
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
bool TwoPassConversion::convertOneUtf8Char(const unsigned char*& p, const unsigned char* begin,
                                           const unsigned char* end, std::size_t& used,
                                           std::string& out) {
    if (out.size() - used < 64) makeRoomToWrite(out, out.size() * 2);
    const QuickForm* const quick = forms_.byCodePoint.forms.data();
    char* o = out.data() + used;
    std::uint32_t cp = *p;
    std::size_t length = 1;
    if (cp < 0x80 && forms_.asciiSame) {
        *o = static_cast<char>(cp);
        ++used;
        ++p;
        return true;
    }
    if (cp >= 0x80) {
        length = shortUtf8(p, end, cp);
        if (length == 0) {
            const DecodedChar c = decodeChar(
                TextEncoding::Utf8, std::string_view(reinterpret_cast<const char*>(p),
                                                     static_cast<std::size_t>(end - p)));
            if (c.status != DecodedChar::Ok) return false;
            // Beyond the BMP: no character of the table, written as it is.
            used = appendForm(c.codePoint, state_.convertReader.offset + static_cast<std::uint64_t>(p - begin),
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
    const std::uint64_t offset = state_.convertReader.offset + static_cast<std::uint64_t>(p - begin);
    if (form.length == 0) form = learnQuickForm(forms_.byCodePoint, cp, cp, offset);
    if (form.length == kQuickStop) return false;
    if (writeQuick(forms_.byCodePoint, form, cp, o)) {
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
TwoPassConversion::QuickForm TwoPassConversion::learnQuickForm(QuickTable& table, unsigned key,
                                                               std::uint32_t cp,
                                                               std::uint64_t offset) {
    std::string bytes;
    QuickForm form;
    if (!state_.stops.empty() && isStop(cp)) {
        form.length = kQuickStop;  // the walk stops before it, for passStop()
        table.forms[key] = form;
        return form;
    }
    try {
        writeForm(cp, offset, bytes);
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

bool TwoPassConversion::writeQuick(const QuickTable& table, QuickForm form, unsigned key, char*& o) {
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
