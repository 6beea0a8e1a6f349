#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/BytePresence.h"
#include "core/engine/CharDictionary.h"
#include "core/engine/CharExpansion.h"
#include "core/engine/DecodedForms.h"
#include "core/engine/Direction.h"
#include "core/engine/ExpansionCache.h"
#include "core/engine/SpellingWatch.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/ZeroedTable.h"

namespace tesmadil {

// The whole-text conversion of a text too large to hold, read twice in pieces: the first
// reading learns which entries apply (and checks that the text is valid in its encoding), the
// second converts. Memory stays bounded by the pieces, unless the entries cannot go into one
// pass, in which case the second reading is kept whole and converted entry by entry.
// Both readings must give the same bytes in the same order; pieces may be cut anywhere.
//
// A GBK text that stays GBK is converted byte for byte, as the window does, every byte string
// accepted; a GB18030 text that stays GB18030 likewise, once it has proved valid. Any other
// text is decoded, each character's final form looked up through its GBK bytes (the table's
// characters are GBK characters), and written in the output encoding, in one walk
// (DecodedForms). What the readings learn is one State; the final forms hang on the one pass
// in use and are made again with it.
class TwoPassConversion {
  public:
    // `input` is named: a text of unknown encoding is found with EncodingDetector first.
    // `output` nothing: the input's.
    TwoPassConversion(const CharDictionary& dictionary, Direction direction, bool annotate,
                      TextEncoding input, std::optional<TextEncoding> output = std::nullopt);
    // The same, with the table's one-pass forms taken from `tables` (shared, made once for
    // every conversion after), which must outlive this.
    explicit TwoPassConversion(const ExpansionCache& tables, TextEncoding input,
                               std::optional<TextEncoding> output = std::nullopt);
    TwoPassConversion(const TwoPassConversion&) = delete;
    TwoPassConversion& operator=(const TwoPassConversion&) = delete;

    // The first reading, piece by piece; `last` with the final piece (which may be empty).
    // Throws EncodingError at the first byte that is not valid in the encoding.
    void scan(std::string_view piece, bool last);

    // The second reading: appends the converted text of the piece to `out`. The first call
    // ends the first reading. Throws EncodingError naming a character that the output encoding
    // cannot hold, and its offset in the input.
    void convert(std::string_view piece, bool last, std::string& out);

    // One reading instead of two, where that gives the same result: a table whose result hangs
    // on whether one string occurs, and then only for a few rare characters (镟 and 碹 to
    // traditional, with the built-in table), and a text that is GBK byte for byte (every byte
    // string is valid), or UTF-8 or GBK going out in an encoding that holds every character.
    // The text is converted as it comes, as if the string did not occur, until it does; a
    // character whose form hangs on it, met before, ends the one reading.
    bool oneReading() const;
    // Whether the text may yet prove invalid during the one reading (anything but GBK byte for
    // byte): where nothing may be written before the text is known valid, check() it first.
    bool mayProveInvalid() const { return !byteForByte(); }
    // Converts the piece and appends it to `out`, as convert() would. False when the piece
    // holds such a character: nothing of it is written, and the text goes the two-reading way
    // from there: scan() the pieces after it (or, when rescansFromStart(), the whole text from
    // its start), then convert() from input offset restartOffset() on.
    bool convertOnce(std::string_view piece, bool last, std::string& out);
    bool rescansFromStart() const { return !byteForByte(); }
    std::uint64_t restartOffset() const { return state_.restart; }
    // The bytes from restartOffset() up to that piece: a lead byte the piece before ended with.
    std::string_view carriedAtRestart() const { return state_.restartCarry; }

    // A first reading that only checks the text: valid in its encoding. It learns nothing for
    // a conversion, so a new one is made to convert. False once nothing more need be read: the
    // text is GBK going out byte for byte (any bytes are), or in one that the one reading does
    // not take (UTF-16, GB18030, Big5), which the two readings check.
    // Throws EncodingError as scan() does.
    bool check(std::string_view piece, bool last);

    TextEncoding inputEncoding() const { return input_; }
    TextEncoding outputEncoding() const { return output_ ? *output_ : input_; }

  private:
    // Reads the characters of a text in pieces, keeping a character cut at a piece's end.
    struct Reader {
        std::string pending;
        std::uint64_t offset = 0;  // of the first byte of `pending` in the whole text
        bool started = false;      // past the first character
        bool markSeen = false;     // the text started with a byte-order mark, skipped
    };
    template <class Visit>
    void read(Reader& reader, TextEncoding encoding, std::string_view piece, bool last,
              Visit&& visit);

    template <class Visit>
    std::string_view finishCutChar(Reader& reader, TextEncoding encoding, std::string_view piece,
                                   Visit&& visit);
    bool byteForByte() const;
    void startConverting();
    void convertByteForByte(std::string_view piece, bool last, std::string& out);
    bool prepareOneReading();
    void convertDecoded(std::string_view piece, bool last, std::string& out);
    bool convertDecodedOnce(std::string_view piece, bool last, std::string& out);
    // The one pass for a text whose asked strings occur as `occurs` says: from the shared
    // tables where there are, else built for this text. Null when the entries need the
    // entry-by-entry rule.
    const CharExpansion* expansionWhere(const CharExpansion::Occurs& occurs);
    void useExpansion(const CharExpansion* expansion);
    void passStop(std::uint32_t cp);
    bool isStop(std::uint32_t cp) const;
    bool inputMarked() const { return state_.scanReader.markSeen || state_.onceMarked; }
    bool marksOutput() const;

    std::string_view scanUtf8(Reader& reader, std::string_view piece);
    std::size_t watchUtf8(std::string_view piece);
    std::size_t spellUtf8(std::string_view piece);
    std::size_t spellInto(std::uint32_t cp, char* o);

    const CharDictionary& dictionary_;
    const ExpansionCache* tables_ = nullptr;
    Direction direction_;
    bool annotate_;
    TextEncoding input_;
    std::optional<TextEncoding> output_;

    // Everything a conversion learns and keeps as it reads, one value: made as the
    // constructor makes it by freshState(), so that going back to the start (a one reading that
    // cannot go on) is one assignment, which no member can escape. The final forms, which hang
    // on the one pass in use, are apart in forms_.
    struct State {
        // First reading: the presence of bytes in the table's form.
        BytePresence presence;
        // The same, for a decoded text, without writing its spelling out: when the strings
        // watched are few.
        std::optional<SpellingWatch> spellingWatch;
        Reader scanReader, convertReader;
        std::string tableForm;

        // The one pass in use: the shared tables' or ownExpansion.
        const CharExpansion* expansion = nullptr;
        std::optional<CharExpansion> ownExpansion;
        // The one reading: the codes of the characters whose form hangs on the watched string,
        // whether that string has been seen, and where the two readings start again when the
        // one reading could not go on.
        std::optional<BytePresence> hanging;
        bool watchedSeen = false;
        std::uint64_t onceOffset = 0, restart = 0;
        std::string restartCarry;
        // Decoded, the characters the one reading must stop at: the watched string's own
        // character (seen: the forms are made again) and those whose form hangs on it (met
        // before: the one reading ends). None once the string is seen.
        std::vector<std::uint32_t> stops;
        std::optional<std::uint32_t> watchedChar;
        std::string onceHead;  // the first bytes, until they show whether a byte-order mark starts it
        bool onceMarked = false;
        bool checking = false;
        bool converting = false;
        bool markWritten = false;
        std::uint64_t scanned = 0;  // bytes of the first reading
        std::string carry, whole, scratch, scratchOut;
    };
    State freshState() const;

    State state_;
    // A decoded text's characters written in the output encoding, by the one pass in use: made
    // again, empty, whenever that pass changes (useExpansion()).
    DecodedForms forms_;
};

}  // namespace tesmadil
