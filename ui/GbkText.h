#pragma once

#include <QString>

#include <string>
#include <string_view>

// The window's texts are GBK bytes; Qt's widgets show and edit QStrings. These two cross over.

// The boxes hold GBK bytes, and a character outside GBK as its four GB18030 bytes (GB18030 is
// GBK's superset, and the table's characters have the same bytes in both).

// What a widget shows for the bytes. A lead byte at the end or bytes that are neither GBK nor
// a GB18030 character show as replacement characters; the bytes themselves are kept by the
// widget, not taken from this.
QString decodeGbk(std::string_view bytes);

// The bytes of what the user typed: GBK, with any character outside GBK in GB18030.
std::string encodeGbk(const QString& text);

// A message's text: GB18030, GBK's superset, so that a file name outside GBK reads right.
QString decodeMessage(std::string_view bytes);
