#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/TextCodec.h"
#include "core/engine/CharDictionary.h"
#include "core/engine/Direction.h"
#include "core/engine/ExpansionCache.h"
#include "core/engine/TwoPassConversion.h"
#include "core/stream/PieceSink.h"
#include "core/stream/PieceSource.h"
#include "core/words/WordConverter.h"
#include "core/words/WordStream.h"

namespace tesmadil {

// One conversion of a text in pieces, by the table's rule (TwoPassConversion) or by words
// (WordStream), in a named input encoding: the sequence of readings each front end needs,
// written once. Either run() reads a PieceSource as often as the conversion needs and writes
// a PieceSink, or the caller gives the readings itself: scan() every piece, then convert()
// them again (by words, convert() alone converts in one reading; scan() before checks the
// text). Failures are EncodingError with the offset of the byte at fault in the input: bytes
// that are no character there, or a character the output encoding cannot hold.
class StreamDriver {
  public:
    // By the table, its one-pass forms made for the text.
    StreamDriver(const CharDictionary& dictionary, Direction direction, bool annotate,
                 TextEncoding input, std::optional<TextEncoding> output = std::nullopt);
    // By the table, its forms taken from `tables` (which must outlive this).
    StreamDriver(const ExpansionCache& tables, TextEncoding input,
                 std::optional<TextEncoding> output = std::nullopt);
    // By words (`converter` must outlive this).
    StreamDriver(const words::WordConverter& converter, TextEncoding input,
                 std::optional<TextEncoding> output = std::nullopt);
    StreamDriver(const StreamDriver&) = delete;
    StreamDriver& operator=(const StreamDriver&) = delete;

    // By words: hears of the characters no word decided, as the converting reading meets them.
    void onUncertain(std::function<void(const words::WordStream::Place&)> listener) {
        listener_ = std::move(listener);
    }

    // The whole conversion from `source` into `sink`: in one reading where that gives the same
    // result (by words always; by the table see TwoPassConversion::oneReading()), else a first
    // reading and a second from where the conversion needs. Nothing goes out before the text
    // is known valid unless the sink can take it back; `knownValid`: it has been read whole and
    // found valid already (finding its encoding did). The sink is opened as late as that
    // allows. Called once, and not with scan() or convert().
    void run(PieceSource& source, PieceSink& sink, bool knownValid);

    // The readings given by the caller: the first, then the second, each to `last`.
    void scan(std::string_view piece, bool last);
    void convert(std::string_view piece, bool last, std::string& out);

    TextEncoding inputEncoding() const { return input_; }
    TextEncoding outputEncoding() const { return output_; }

  private:
    void makeConversion(std::optional<TwoPassConversion>& into) const;
    void checkFirst(PieceSource& source);
    void runByTable(PieceSource& source, PieceSink& sink, bool knownValid);
    void runByWords(PieceSource& source, PieceSink& sink, bool knownValid);
    words::WordStream& wordStream();

    TextEncoding input_, output_;
    std::optional<TextEncoding> namedOutput_;  // as the table's conversion was given it
    // By the table: made from the dictionary, or from the shared tables.
    const CharDictionary* dictionary_ = nullptr;
    Direction direction_ = Direction::JTF;
    bool annotate_ = false;
    const ExpansionCache* tables_ = nullptr;
    std::optional<TwoPassConversion> conversion_;
    // By words: the reading that only checks the text, and the one that converts it.
    const words::WordConverter* words_ = nullptr;
    std::optional<words::WordStream> check_, stream_;
    std::string unused_;  // what the check writes
    std::function<void(const words::WordStream::Place&)> listener_;
};

}  // namespace tesmadil
