#include "ui/GbkText.h"

#include <QStringDecoder>
#include <QList>
#include <QStringEncoder>

#include <array>
#include <vector>

#include "core/encoding/TextCodec.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// What Qt's GBK decoder makes of every single byte and every lead-trail pair, asked once.
// Decoding a whole text through the table is many times faster than the decoder itself, and
// the result boxes are redrawn on every entry a conversion applies.
struct GbkTable {
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs = std::vector<char16_t>(256 * 256, kReplacement);

    GbkTable() {
        QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
        for (int byte = 0; byte < 256; ++byte) {
            const char text[1] = {static_cast<char>(byte)};
            const QString decoded = decoder(QByteArrayView(text, 1));
            single[static_cast<std::size_t>(byte)] =
                decoded.size() == 1 ? decoded[0].unicode() : kReplacement;
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char text[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const QString decoded = decoder(QByteArrayView(text, 2));
                if (decoded.size() == 1)
                    pairs[static_cast<std::size_t>(lead << 8 | trail)] = decoded[0].unicode();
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
            *out++ = gbk.pairs[static_cast<std::size_t>(in[0] << 8 | in[1])];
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
            const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c.codePoint), 1);
            if (text.size() == 2) {
                // Two UTF-16 units where four bytes stood: there is room, the text never grows.
                *out++ = text[0].unicode();
                *out++ = text[1].unicode();
            } else {
                *out++ = text[0].unicode();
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
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder(text);
    if (!encoder.hasError()) return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Characters GBK cannot hold keep their GB18030 bytes; the rest stays GBK, as typed.
    std::string out;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint cp : codePoints) {
        const char32_t unit = cp;
        const QString one = QString::fromUcs4(&unit, 1);
        QStringEncoder single("GBK", QStringConverter::Flag::Stateless);
        const QByteArray gbk = single(one);
        if (!single.hasError()) {
            out.append(gbk.constData(), static_cast<std::size_t>(gbk.size()));
        } else if (!tesmadil::encodeChar(tesmadil::TextEncoding::Gb18030, cp, out)) {
            out += '?';  // a lone surrogate: no character at all
        }
    }
    return out;
}

QString decodeMessage(std::string_view bytes) {
    QStringDecoder decoder("GB18030");
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
