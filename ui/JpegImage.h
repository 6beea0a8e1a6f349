#pragma once

#include <QImage>

#include <string_view>

// Decodes a JPEG with libjpeg into an RGB image. A picture libjpeg cannot read throws
// tesmadil::Error with libjpeg's own message.
QImage decodeJpeg(std::string_view bytes);
