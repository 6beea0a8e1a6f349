#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/encoding/TextCodec.h"
#include "core/encoding/ValidPrefix.h"

namespace tesmadil {
namespace {

// The plain reference: characters decoded one at a time until one is not whole and valid.
std::size_t referencePrefix(TextEncoding encoding, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const DecodedChar c = decodeChar(encoding, text.substr(at));
        if (c.status != DecodedChar::Ok) break;
        at += c.length;
    }
    return at;
}

// The text whole and cut at `cut`: both checks, with the vector instructions and without, give
// the reference's prefix.
void agreesWhole(TextEncoding encoding, const std::string& text, std::size_t cut,
                 std::size_t (*quick)(std::string_view),
                 std::size_t (*oneByOne)(std::string_view)) {
    for (std::string_view piece : {std::string_view(text), std::string_view(text).substr(0, cut)}) {
        const std::size_t expected = referencePrefix(encoding, piece);
        ASSERT_EQ(quick(piece), expected) << ::testing::PrintToString(std::string(piece));
        ASSERT_EQ(oneByOne(piece), expected) << ::testing::PrintToString(std::string(piece));
    }
}

std::string utf8(std::uint32_t cp) {
    std::string bytes;
    encodeChar(TextEncoding::Utf8, cp, bytes);
    return bytes;
}

// Texts of valid characters of every length (the edges of each range among them), long ASCII
// and Chinese runs so that whole blocks are checked at once, and now and then bytes that are
// no character (cut sequences, lone continuations, overlong forms, surrogates, too large),
// against the reference, at every length the cut gives; with the vector instructions and without.
TEST(ValidPrefix, Utf8AgreesWithTheReference) {
    const std::vector<std::uint32_t> edges = {0x00,    0x7F,    0x80,    0x7FF,   0x800,  0xD7FF,
                                              0xE000,  0xFFFD,  0xFFFF,  0x10000, 0x1F600, 0x10FFFF,
                                              0x4E2D, 0x6587};
    const std::vector<std::string> wrong = {
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xE0\x80\x80", "\xE0\x9F\xBF",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xE4\xB8", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xFE",
        "\xF0\x9F\x98", "\xE4\x41\x80", "\xC2\xC2"};
    std::mt19937 random(20261216);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int parts = 1 + static_cast<int>(random() % 60);
        const bool spoil = random() % 3 == 0;
        for (int i = 0; i < parts; ++i) {
            const unsigned pick = random() % 10;
            if (pick < 3) {
                text.append(random() % 40, static_cast<char>('a' + random() % 26));
            } else if (pick < 6) {
                for (unsigned n = random() % 20; n > 0; --n)
                    text += utf8(0x4E00 + random() % 0x5200);
            } else if (pick < 8) {
                text += utf8(edges[random() % edges.size()]);
            } else if (pick < 9) {
                std::uint32_t cp = random() % 0x110000;
                if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
                text += utf8(cp);
            } else if (spoil) {
                text += wrong[random() % wrong.size()];
            }
        }
        agreesWhole(TextEncoding::Utf8, text, random() % (text.size() + 1), validUtf8Prefix,
                    validUtf8PrefixOneByOne);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// GBK: random bytes of every kind, weighted towards lead and trail bytes, against the reference.
TEST(ValidPrefix, GbkAgreesWithTheReference) {
    std::mt19937 random(936);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const bool spoil = random() % 2 == 0;
        for (unsigned n = random() % 200; n > 0; --n) {
            const unsigned pick = random() % 8;
            if (pick < 4) {
                text += static_cast<char>(0x81 + random() % 0x7E);
                text += static_cast<char>(0x40 + random() % 0xBF);
                if (text.back() == '\x7F' || text.back() == '\xFF') text.back() = '\x80';
            } else if (pick < 6) {
                text += static_cast<char>(random() % 0x81);
            } else if (spoil) {
                text += static_cast<char>(random() % 256);
            }
        }
        agreesWhole(TextEncoding::Gbk, text, random() % (text.size() + 1), validGbkPrefix,
                    validGbkPrefixOneByOne);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The check takes every pair in the lead and trail ranges as a character: the table must have
// one for each.
TEST(ValidPrefix, EveryGbkPairInRangeIsACharacter) {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(decodeChar(TextEncoding::Gbk, std::string_view(pair, 2)).status, DecodedChar::Ok)
                << std::hex << lead << trail;
        }
    }
}

}  // namespace
}  // namespace tesmadil
