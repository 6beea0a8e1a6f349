#include "core/words/WordStream.h"

#include "core/engine/FinalForm.h"
#include "core/words/HanCharacter.h"

namespace tesmadil::words {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

WordStream::WordStream(const WordConverter& converter, TextEncoding input, TextEncoding output)
    : converter_(converter), input_(input), output_(output) {}

void WordStream::emit(std::u32string_view text, std::string& out) {
    if (!markWritten_) {
        markWritten_ = true;
        if (output_ == TextEncoding::Utf16Le || output_ == TextEncoding::Utf16Be ||
            (output_ == TextEncoding::Utf8 && marked_))
            out += byteOrderMark(output_);
    }
    for (char32_t c : text) {
        if (!encodeChar(output_, c, out)) throwCannotWrite(c, offset_, output_);
        ++outOffset_;
    }
}

void WordStream::flushRun(bool whole, std::string& out) {
    if (run_.empty()) return;
    scratch_.clear();
    std::function<void(const UncertainChar&)> report;
    if (listener_) {
        report = [&](const UncertainChar& u) {
            listener_(Place{line_, column_ + u.offset, u.character, u.forms});
        };
    }
    const std::size_t done = converter_.convertRun(run_, whole, scratch_, 0, report);
    emit(scratch_, out);
    run_.erase(0, done);
    column_ += done;
}

void WordStream::convert(std::string_view piece, bool last, std::string& out) {
    std::string_view text = piece;
    if (!pending_.empty()) {
        pending_.append(piece);
        text = pending_;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const DecodedChar c = decodeChar(input_, text.substr(at));
        if (c.status == DecodedChar::Incomplete && !last) break;
        if (c.status != DecodedChar::Ok) throw EncodingError(encodingName(input_), offset_ + at);
        const char32_t cp = c.codePoint;
        const bool mark = !started_ && cp == kByteOrderMark && !byteOrderMark(input_).empty();
        started_ = true;
        at += c.length;
        if (mark) {
            marked_ = true;
            continue;
        }
        if (isHan(cp)) {
            run_ += cp;
            if (run_.size() >= kLongestRun) flushRun(false, out);
            continue;
        }
        flushRun(true, out);
        scratch_.clear();
        converter_.convertChar(cp, scratch_);
        emit(scratch_, out);
        if (cp == U'\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
    offset_ += at;
    std::string rest(text.substr(at));
    pending_.swap(rest);
    if (last) {
        flushRun(true, out);
        // An empty text: empty in any encoding but UTF-16, which has its mark.
        emit({}, out);
    }
}

}  // namespace tesmadil::words
