#pragma once

#include <QString>

#include <string>
#include <string_view>

// The window's texts are GBK bytes; Qt's widgets show and edit QStrings. These two cross over.

// What a widget shows for the bytes. A lead byte at the end or bytes that are not GBK show as
// replacement characters; the bytes themselves are kept by the widget, not taken from this.
QString decodeGbk(std::string_view bytes);

// The bytes of what the user typed.
std::string encodeGbk(const QString& text);

// A message's text: GB18030, GBK's superset, so that a file name outside GBK reads right.
QString decodeMessage(std::string_view bytes);
