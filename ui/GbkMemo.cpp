#include "ui/GbkMemo.h"

#include "ui/GbkText.h"

GbkMemo::GbkMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!writing_)
            userEdited_ = true;
    });
}

const std::string& GbkMemo::bytes() {
    if (userEdited_) {
        QString text = toPlainText();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes_ = encodeGbk(text);
        userEdited_ = false;
    }
    return bytes_;
}

void GbkMemo::setBytes(std::string_view bytes) {
    if (this->bytes() == bytes)
        return;
    bytes_ = bytes;
    show(bytes_);
}

void GbkMemo::show(std::string_view bytes) {
    // The widget keeps lines apart with its own breaks; CR LF and lone CR show as one.
    QString text = decodeGbk(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    writing_ = true;
    setPlainText(text);
    writing_ = false;
}
