#include "core/stream/StreamDriver.h"

namespace tesmadil {

StreamDriver::StreamDriver(const CharDictionary& dictionary, Direction direction, bool annotate,
                           TextEncoding input, std::optional<TextEncoding> output)
    : input_(input), output_(output.value_or(input)), namedOutput_(output),
      dictionary_(&dictionary), direction_(direction), annotate_(annotate) {
    makeConversion(conversion_);
}

StreamDriver::StreamDriver(const ExpansionCache& tables, TextEncoding input,
                           std::optional<TextEncoding> output)
    : input_(input), output_(output.value_or(input)), namedOutput_(output), tables_(&tables) {
    makeConversion(conversion_);
}

StreamDriver::StreamDriver(const words::WordConverter& converter, TextEncoding input,
                           std::optional<TextEncoding> output)
    : input_(input), output_(output.value_or(input)), namedOutput_(output), words_(&converter) {}

void StreamDriver::makeConversion(std::optional<TwoPassConversion>& into) const {
    if (tables_) {
        into.emplace(*tables_, input_, namedOutput_);
    } else {
        into.emplace(*dictionary_, direction_, annotate_, input_, namedOutput_);
    }
}

words::WordStream& StreamDriver::wordStream() {
    if (!stream_) {
        stream_.emplace(*words_, input_, output_);
        if (listener_) stream_->onUncertain(listener_);
    }
    return *stream_;
}

void StreamDriver::scan(std::string_view piece, bool last) {
    if (!words_) return conversion_->scan(piece, last);
    if (!check_) check_.emplace(*words_, input_, output_);
    unused_.clear();
    check_->convert(piece, last, unused_);
}

void StreamDriver::convert(std::string_view piece, bool last, std::string& out) {
    if (!words_) return conversion_->convert(piece, last, out);
    wordStream().convert(piece, last, out);
}

void StreamDriver::run(PieceSource& source, PieceSink& sink, bool knownValid) {
    if (words_) return runByWords(source, sink, knownValid);
    runByTable(source, sink, knownValid);
}

// A first reading that only checks the text, as far as that needs; the source is left at its
// start again.
void StreamDriver::checkFirst(PieceSource& source) {
    std::optional<TwoPassConversion> checker;
    makeConversion(checker);
    std::string_view piece;
    bool going = true;
    for (bool more = true; more && going;) {
        more = source.read(piece);
        going = checker->check(piece, !more);
    }
    source.rewind(0);
}

void StreamDriver::runByTable(PieceSource& source, PieceSink& sink, bool knownValid) {
    TwoPassConversion& conversion = *conversion_;
    bool once = conversion.oneReading();
    if (once && conversion.mayProveInvalid()) {
        // A decoded text starts over from its start when a character that hangs on the rest
        // comes: only a source read again from anywhere can be read so. Nothing goes out before
        // the text is known valid, unless it can be taken back.
        once = source.rereadable();
        if (once && !knownValid) {
            sink.open();
            if (!sink.undoable()) checkFirst(source);
        }
    }
    if (!once) source.keepFrom("");
    std::string_view piece;
    std::string out;
    bool more = true;
    std::uint64_t from = 0;
    if (once) {
        // The output starts with the first piece.
        sink.open();
        bool going = true;
        while (more && going) {
            more = source.read(piece);
            out.clear();
            going = conversion.convertOnce(piece, !more, out);
            if (going) sink.write(out);
        }
        if (going) return;
        // A character whose form hangs on the rest of the text: that rest is read first (this
        // piece has been), or the whole text again, then converted from that character's piece
        // on.
        from = conversion.restartOffset();
        if (conversion.rescansFromStart()) {
            source.rewind(0);
            more = true;
        } else {
            source.keepFrom(std::string(conversion.carriedAtRestart()) + std::string(piece));
        }
    }
    while (more) {
        more = source.read(piece);
        conversion.scan(piece, !more);
    }
    // Nothing is written, not even a temporary file, before the text has proved valid.
    sink.open();
    source.rewind(from);
    for (more = true; more;) {
        more = source.read(piece);
        out.clear();
        conversion.convert(piece, !more, out);
        sink.write(out);
    }
}

// By words, in one reading where the output can be taken back; else read first to the end so
// that nothing goes out of a text that is not valid, unless it is known valid already.
void StreamDriver::runByWords(PieceSource& source, PieceSink& sink, bool knownValid) {
    sink.open();
    std::string_view piece;
    std::string out;
    if (!knownValid && !sink.undoable()) {
        source.keepFrom("");
        for (bool more = true; more;) {
            more = source.read(piece);
            scan(piece, !more);
        }
        source.rewind(0);
    }
    for (bool more = true; more;) {
        more = source.read(piece);
        out.clear();
        convert(piece, !more, out);
        sink.write(out);
    }
}

}  // namespace tesmadil
