#include "core/TwoPassConversion.h"

#include "core/TextConversion.h"

namespace tesmadil {
namespace {

// The table's characters are GBK bytes, and GB18030 bytes are the same for every GBK
// character: a UTF-8 text is converted in its GB18030 form, a GB18030 text as it is.
std::unique_ptr<Transcoder> toTableForm(TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return std::make_unique<Transcoder>("UTF-8", "GB18030", "UTF-8");
    return nullptr;
}

std::unique_ptr<Transcoder> fromTableForm(TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return std::make_unique<Transcoder>("GB18030", "UTF-8", "GB18030");
    return nullptr;
}

}  // namespace

TwoPassConversion::TwoPassConversion(const CharDictionary& dictionary, Direction direction,
                                     bool annotate, TextEncoding encoding)
    : dictionary_(dictionary), direction_(direction), annotate_(annotate), encoding_(encoding) {
    // A GB18030 text is checked by decoding it; GBK takes every byte string.
    if (encoding == TextEncoding::Utf8) check_ = toTableForm(encoding);
    if (encoding == TextEncoding::Gb18030)
        check_ = std::make_unique<Transcoder>("GB18030", "UTF-8", "GB18030");
}

TwoPassConversion::~TwoPassConversion() = default;

void TwoPassConversion::scan(std::string_view piece, bool last) {
    if (!check_) {
        presence_.feed(piece);
        return;
    }
    converted_.clear();
    check_->feed(piece, last, converted_);
    presence_.feed(encoding_ == TextEncoding::Utf8 ? std::string_view(converted_) : piece);
}

void TwoPassConversion::startConverting() {
    converting_ = true;
    const auto occurs = [this](std::string_view x) { return presence_.contains(x); };
    expansion_ = CharExpansion::build(dictionary_, direction_, annotate_, occurs);
    toTable_ = toTableForm(encoding_);
    fromTable_ = fromTableForm(encoding_);
}

void TwoPassConversion::convert(std::string_view piece, bool last, std::string& out) {
    if (!converting_) startConverting();
    if (!expansion_) {
        // Entries the one pass cannot take: the whole text, entry by entry, at the end.
        whole_.append(piece);
        if (!last) return;
        if (toTable_) {
            tableBytes_.clear();
            toTable_->feed(whole_, true, tableBytes_);
            whole_.swap(tableBytes_);
        }
        converted_ = convertEntryByEntry(dictionary_, whole_, direction_, annotate_);
        if (fromTable_) {
            fromTable_->feed(converted_, true, out);
        } else {
            out += converted_;
        }
        return;
    }
    tableBytes_.assign(carry_);
    if (toTable_) {
        toTable_->feed(piece, last, tableBytes_);
    } else {
        tableBytes_ += piece;
    }
    if (!fromTable_) {
        const std::size_t taken = expansion_->convert(tableBytes_, last, out);
        carry_.assign(tableBytes_, taken);
        return;
    }
    converted_.clear();
    const std::size_t taken = expansion_->convert(tableBytes_, last, converted_);
    carry_.assign(tableBytes_, taken);
    fromTable_->feed(converted_, last, out);
}

}  // namespace tesmadil
