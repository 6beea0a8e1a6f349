/*
 * Holds GBK bytes: typing only marks the text edited, and it is re-encoded on the next read;
 * writes store the bytes and leave showing them to the pacer.
 */
#include "ui/GbkEdit.h"

#include "ui/GbkText.h"

GbkEdit::GbkEdit(QWidget* parent) : QLineEdit(parent), pacer_(this, [this] { showBytes(); }) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        userEdited_ = true;
        emit changed();
    });
}

const std::string& GbkEdit::bytes() {
    if (userEdited_) {
        bytes_ = encodeGbk(text());
        userEdited_ = false;
    }
    return bytes_;
}

void GbkEdit::setBytes(std::string_view bytes) {
    // Reading bytes() folds any pending typing in and clears userEdited_, so the paced showBytes
    // shows this write.
    if (this->bytes() == bytes) return;
    bytes_ = bytes;
    pacer_.written();
    emit changed();
}

void GbkEdit::flushDisplay() {
    pacer_.flush();
}

void GbkEdit::showBytes() {
    // What the user typed meanwhile stays; otherwise the last bytes written show.
    if (!userEdited_) setText(decodeGbk(bytes_));
}
