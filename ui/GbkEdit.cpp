#include "ui/GbkEdit.h"

#include <algorithm>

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

namespace {
constexpr int kFrameMilliseconds = 16;
}

void GbkEdit::setBytes(std::string_view bytes) {
    if (this->bytes() == bytes) return;
    bytes_ = bytes;
    if (!paced_ || !shown_.isValid() || shown_.elapsed() >= kFrameMilliseconds) {
        showBytes();
    } else {
        displayDue_ = true;
        if (frame_ == nullptr) {
            frame_ = new QTimer(this);
            frame_->setSingleShot(true);
            connect(frame_, &QTimer::timeout, this, [this] { flushDisplay(); });
        }
        if (!frame_->isActive())
            frame_->start(std::max<int>(1, kFrameMilliseconds - static_cast<int>(shown_.elapsed())));
    }
    emit changed();
}

void GbkEdit::flushDisplay() {
    // What the user typed meanwhile stays; otherwise the last bytes written show.
    if (displayDue_ && !userEdited_) showBytes();
    displayDue_ = false;
}

void GbkEdit::showBytes() {
    setText(decodeGbk(bytes_));
    displayDue_ = false;
    shown_.restart();
}
