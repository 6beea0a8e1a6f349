#include "ui/GbkText.h"

#include <QStringDecoder>
#include <QList>

#include <array>
#include <vector>

#include "core/encoding/TextCodec.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// What the core's GBK makes of every single byte and every lead-trail pair, asked once: the
// boxes show what a save would write, and what is typed or pasted comes back from the bytes
// it is held as. (Qt's own GBK reads some pairs as private-use characters where GB18030 and
// the core have real ones, and drops U+FEFF.) Decoding a whole text through the table is fast;
// the result boxes are redrawn on every entry a conversion applies.
struct GbkTable {
    std::array<char16_t, 256> single{};
    std::vector<char32_t> pairs = std::vector<char32_t>(256 * 256, kReplacement);

    GbkTable() {
        for (int byte = 0; byte < 256; ++byte) {
            const char text[1] = {static_cast<char>(byte)};
            const auto c = tesmadil::decodeChar(tesmadil::TextEncoding::Gbk, std::string_view(text, 1));
            single[static_cast<std::size_t>(byte)] =
                c.status == tesmadil::DecodedChar::Ok ? static_cast<char16_t>(c.codePoint) : kReplacement;
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char text[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const auto c = tesmadil::decodeChar(tesmadil::TextEncoding::Gbk, std::string_view(text, 2));
                // A few pairs are characters outside the Basic Multilingual Plane.
                if (c.status == tesmadil::DecodedChar::Ok && c.length == 2)
                    pairs[static_cast<std::size_t>(lead << 8 | trail)] = c.codePoint;
            }
        }
    }
};

const GbkTable& table() {
    static const GbkTable instance;
    return instance;
}

}  // namespace

QString decodeGbk(std::string_view bytes) {
    const GbkTable& gbk = table();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const begin = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in < end) {
        if (*in < 0x80) {
            *out++ = *in++;
        } else if (*in >= 0x81 && *in <= 0xFE && in + 1 < end &&
                   gbk.pairs[static_cast<std::size_t>(in[0] << 8 | in[1])] != kReplacement) {
            const char32_t c = gbk.pairs[static_cast<std::size_t>(in[0] << 8 | in[1])];
            if (c < 0x10000) {
                *out++ = static_cast<char16_t>(c);
            } else {
                // Two UTF-16 units for two bytes: there is room.
                *out++ = QChar::highSurrogate(c);
                *out++ = QChar::lowSurrogate(c);
            }
            in += 2;
        } else if (*in >= 0x81 && *in <= 0xFE && end - in >= 4 && in[1] >= 0x30 && in[1] <= 0x39) {
            // A character outside GBK, held as its four GB18030 bytes.
            const auto c = tesmadil::decodeChar(
                tesmadil::TextEncoding::Gb18030,
                std::string_view(reinterpret_cast<const char*>(in), 4));
            if (c.status != tesmadil::DecodedChar::Ok) {
                *out++ = gbk.single[*in++];
                continue;
            }
            // (Not through QString::fromUcs4, which drops a U+FEFF at its start as a mark.)
            const char32_t cp = c.codePoint;
            if (cp < 0x10000) {
                *out++ = static_cast<char16_t>(cp);
            } else {
                // Two UTF-16 units where four bytes stood: there is room, the text never grows.
                *out++ = QChar::highSurrogate(cp);
                *out++ = QChar::lowSurrogate(cp);
            }
            in += 4;
        } else {
            // A byte that starts no character here: one replacement, and the next byte is
            // looked at afresh, as the decoder does.
            *out++ = gbk.single[*in++];
        }
    }
    text.truncate(out - begin);
    return text;
}

std::string encodeGbk(const QString& text) {
    // Each character as GBK where GBK has it, else as its four GB18030 bytes, which the boxes
    // tell apart by their second byte; the two-byte codes of GB18030 are all GBK's.
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    const QList<uint> codePoints = text.toUcs4();
    for (const uint cp : codePoints) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        if (tesmadil::encodeChar(tesmadil::TextEncoding::Gbk, cp, out)) continue;
        std::string four;
        if (tesmadil::encodeChar(tesmadil::TextEncoding::Gb18030, cp, four) && four.size() == 4)
            out += four;
        else
            out += '?';  // a lone surrogate: no character at all
    }
    return out;
}

QString decodeMessage(std::string_view bytes) {
    QStringDecoder decoder("GB18030");
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
