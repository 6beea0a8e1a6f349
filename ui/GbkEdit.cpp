#include "ui/GbkEdit.h"

#include "ui/GbkText.h"

GbkEdit::GbkEdit(QWidget* parent) : QLineEdit(parent) {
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
    if (this->bytes() == bytes) return;
    bytes_ = bytes;
    setText(decodeGbk(bytes_));
    emit changed();
}
