// Every way a text can be spelt wrong, in each encoding, through each way the engine reads it:
// the held text (the library's short texts), the two readings (the first alone refusing, as
// the second writes as it goes), the check before a one reading
// (standard output), and the one reading alone (a file that can be taken back, where no check
// runs first). Each must refuse the text at the same offset. And every lead and trail pair of
// GBK, GB18030 and Big5, decoded against the system's own converter.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <iconv.h>
#endif

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/engine/ExpansionCache.h"
#include "core/engine/HeldTextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

struct Spelling {
    const char* name;
    TextEncoding encoding;
    std::string bad;  // the wrong bytes; a case whose name starts with "cut" ends the text
};

void PrintTo(const Spelling& s, std::ostream* os) {
    *os << s.name;
}

// A text of characters whose forms the walks learn before the wrong bytes come: é and 国
// (the two-byte and three-byte kinds), and for UTF-8 a long run, so that the vector blocks
// meet it too.
std::string before(TextEncoding encoding, int kind) {
    std::string text;
    const std::uint32_t chars[] = {0xE9, 0x56FD, 'a', 0x5BB6};  // é国a家
    const int count = kind == 0 ? 0 : kind == 1 ? 4 : 200;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t cp = chars[i % 4];
        if (!encodeChar(encoding, cp, text)) encodeChar(encoding, 'b', text);
    }
    return text;
}

// The offset at which each way of reading refuses the text, or nothing when one does not.
class Refusals {
  public:
    Refusals(TextEncoding encoding, std::string text)
        : encoding_(encoding), text_(std::move(text)) {}

    // The output encoding: the text's own, but GBK is decoded only when it goes out otherwise.
    TextEncoding output() const {
        return encoding_ == TextEncoding::Gbk ? TextEncoding::Utf8 : encoding_;
    }

    std::optional<std::uint64_t> twoReadings(std::size_t piece) const {
        return refused([&] {
            TwoPassConversion conversion(dictionary(), Direction::JTF, false, encoding_, output());
            feed(piece, [&](std::string_view p, bool last) { conversion.scan(p, last); });
            std::string out;
            feed(piece, [&](std::string_view p, bool last) { conversion.convert(p, last, out); });
        });
    }

    // The first of the two readings alone: it must refuse, since the second writes as it goes.
    std::optional<std::uint64_t> firstReading(std::size_t piece) const {
        return refused([&] {
            TwoPassConversion conversion(dictionary(), Direction::JTF, false, encoding_, output());
            feed(piece, [&](std::string_view p, bool last) { conversion.scan(p, last); });
        });
    }

    // Whether the one reading takes the text at all.
    bool readsOnce() const {
        TwoPassConversion conversion(dictionary(), Direction::JTF, false, encoding_, output());
        return conversion.oneReading();
    }

    std::optional<std::uint64_t> checked(std::size_t piece) const {
        return refused([&] {
            TwoPassConversion checker(dictionary(), Direction::JTF, false, encoding_, output());
            bool going = true;
            feed(piece, [&](std::string_view p, bool last) {
                if (going) going = checker.check(p, last);
            });
        });
    }

    // The one reading alone, started again by two readings when it cannot go on, as the
    // converter does for a file it can take back.
    std::optional<std::uint64_t> once(std::size_t piece) const {
        return refused([&] {
            TwoPassConversion conversion(dictionary(), Direction::JTF, false, encoding_, output());
            std::string out;
            bool going = true;
            feed(piece, [&](std::string_view p, bool last) {
                if (going) going = conversion.convertOnce(p, last, out);
            });
            if (going) return;
            const std::string_view rest = conversion.rescansFromStart()
                                              ? std::string_view(text_)
                                              : std::string_view(text_).substr(conversion.restartOffset());
            conversion.scan(rest, true);
            conversion.convert(std::string_view(text_).substr(conversion.restartOffset()), true, out);
        });
    }

    std::optional<std::uint64_t> held() const {
        if (encoding_ == TextEncoding::Gbk) return twoReadings(text_.size() + 1);  // byte for byte
        static const ExpansionCache cache(dictionary(), Direction::JTF, false);
        return refused([&] {
            std::string out;
            convertHeldText(cache, text_, encoding_, out);
        });
    }

  private:
    static const CharDictionary& dictionary() { return test::shippedDictionary(); }

    template <class Call>
    void feed(std::size_t piece, Call&& call) const {
        for (std::size_t at = 0;; at += piece) {
            const bool last = at + piece >= text_.size();
            call(std::string_view(text_).substr(std::min(at, text_.size()), piece), last);
            if (last) break;
        }
    }

    template <class Run>
    static std::optional<std::uint64_t> refused(Run&& run) {
        try {
            run();
        } catch (const EncodingError& error) {
            return error.offset();
        }
        return std::nullopt;
    }

    TextEncoding encoding_;
    std::string text_;
};

class InvalidSpelling : public ::testing::TestWithParam<Spelling> {};

TEST_P(InvalidSpelling, IsRefusedAtItsOffsetByEveryReading) {
    const Spelling& s = GetParam();
    const bool cut = std::string(s.name).rfind("cut", 0) == 0;
    std::mt19937 random(5);
    for (int kind = 0; kind < 3; ++kind) {
        const std::string start = before(s.encoding, kind);
        const std::string text = start + s.bad + (cut ? "" : before(s.encoding, 1));
        const Refusals refusals(s.encoding, text);
        const std::uint64_t at = start.size();
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(refusals.held(), at) << "held";
        // Whole, in pieces that cut the wrong bytes apart, and in pieces of random sizes.
        for (std::size_t piece : {text.size() + 1, at + 1, std::size_t{1 + random() % 7}}) {
            EXPECT_EQ(refusals.firstReading(piece), at) << "first reading, pieces of " << piece;
            EXPECT_EQ(refusals.twoReadings(piece), at) << "two readings, pieces of " << piece;
            if (!refusals.readsOnce()) continue;
            EXPECT_EQ(refusals.checked(piece), at) << "checked, pieces of " << piece;
            EXPECT_EQ(refusals.once(piece), at) << "one reading, pieces of " << piece;
        }
    }
}

const Spelling kSpellings[] = {
    {"Utf8LoneContinuation", TextEncoding::Utf8, "\x80"},
    {"Utf8ByteFF", TextEncoding::Utf8, "\xFF"},
    {"Utf8OverlongTwoBytes", TextEncoding::Utf8, "\xC0\x80"},
    {"Utf8OverlongTwoBytesC1", TextEncoding::Utf8, "\xC1\xA9"},
    {"Utf8OverlongThreeBytes", TextEncoding::Utf8, "\xE0\x80\x80"},
    {"Utf8OverlongThreeBytesOfAKnownForm", TextEncoding::Utf8, "\xE0\x83\xA9"},  // é again
    {"Utf8OverlongThreeBytesHigh", TextEncoding::Utf8, "\xE0\x9F\xBF"},
    {"Utf8OverlongFourBytes", TextEncoding::Utf8, "\xF0\x80\x80\x80"},
    {"Utf8OverlongFourBytesHigh", TextEncoding::Utf8, "\xF0\x8F\xBF\xBF"},
    {"Utf8OverlongFourBytesOfAKnownForm", TextEncoding::Utf8, "\xF0\x85\x9B\xBD"},  // 国 again
    {"Utf8SurrogateHigh", TextEncoding::Utf8, "\xED\xA0\x80"},
    {"Utf8SurrogateLow", TextEncoding::Utf8, "\xED\xBF\xBF"},
    {"Utf8PastTheLastCodePoint", TextEncoding::Utf8, "\xF4\x90\x80\x80"},
    {"Utf8LeadF5", TextEncoding::Utf8, "\xF5\x80\x80\x80"},
    {"Utf8LeadThenAscii", TextEncoding::Utf8, "\xE5\x41\x80"},
    {"cutUtf8ThreeBytes", TextEncoding::Utf8, "\xE5\x9B"},
    {"cutUtf8FourBytes", TextEncoding::Utf8, "\xF0\x9F\x98"},
    {"Utf16LeLoneHighSurrogate", TextEncoding::Utf16Le, std::string("\x00\xD8" "a\x00", 4)},
    {"Utf16LeLoneLowSurrogate", TextEncoding::Utf16Le, std::string("\x00\xDC", 2)},
    {"Utf16LeTwoLowSurrogates", TextEncoding::Utf16Le, std::string("\x00\xDC\x00\xDC", 4)},
    {"cutUtf16LeHighSurrogate", TextEncoding::Utf16Le, std::string("\x3D\xD8", 2)},
    {"cutUtf16LeOddByte", TextEncoding::Utf16Le, "\x41"},
    {"Utf16BeLoneLowSurrogate", TextEncoding::Utf16Be, std::string("\xDC\x00", 2)},
    {"cutUtf16BeOddByte", TextEncoding::Utf16Be, "\x4E"},
    {"Gb18030Byte80", TextEncoding::Gb18030, "\x80"},
    {"Gb18030ByteFF", TextEncoding::Gb18030, "\xFF"},
    {"Gb18030BadTrail", TextEncoding::Gb18030, "\x81\x7F"},
    {"Gb18030BadThirdByte", TextEncoding::Gb18030, "\x81\x30\xFF\x30"},
    {"Gb18030BadFourthByte", TextEncoding::Gb18030, "\x81\x30\x81\x41"},
    {"Gb18030PastTheLastCodePoint", TextEncoding::Gb18030, "\xE3\x32\x9A\x36"},
    {"cutGb18030FourBytes", TextEncoding::Gb18030, "\x81\x30\x81"},
    {"GbkByteFF", TextEncoding::Gbk, "\xFF"},
    {"GbkBadTrail", TextEncoding::Gbk, "\x81\x7F"},
    {"GbkFourByteCode", TextEncoding::Gbk, "\x81\x30\x81\x30"},
    {"cutGbkLead", TextEncoding::Gbk, "\xB9"},
    {"Big5TrailA0", TextEncoding::Big5, "\xA4\xA0"},
    {"Big5Trail7F", TextEncoding::Big5, "\xA4\x7F"},
    {"Big5Trail80", TextEncoding::Big5, "\xA4\x80"},
    {"Big5Byte80", TextEncoding::Big5, "\x80"},
    {"Big5UnassignedCode", TextEncoding::Big5, "\xA3\xC0"},
    {"cutBig5Lead", TextEncoding::Big5, "\xA4"},
};

INSTANTIATE_TEST_SUITE_P(Table, InvalidSpelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return info.param.name; });

#if !defined(_WIN32)
// What the system's converter makes of a two-byte code: the character, when it reads the two
// bytes as one and writes it back the same, as the build's table generator takes them.
std::optional<std::uint32_t> systemDecodes(const char* name, unsigned lead, unsigned trail) {
    iconv_t decode = iconv_open("UTF-32BE", name), encode = iconv_open(name, "UTF-32BE");
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char utf32[8] = {};
    char *from = in, *to = reinterpret_cast<char*>(utf32);
    std::size_t left = 2, room = sizeof utf32;
    std::optional<std::uint32_t> cp;
    if (iconv(decode, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0 &&
        room == 4) {
        char back[8] = {};
        char *b = back, *u = reinterpret_cast<char*>(utf32);
        std::size_t uLeft = 4, bRoom = sizeof back;
        if (iconv(encode, &u, &uLeft, &b, &bRoom) != static_cast<std::size_t>(-1) &&
            bRoom == sizeof back - 2 && back[0] == in[0] && back[1] == in[1])
            cp = std::uint32_t{utf32[0]} << 24 | std::uint32_t{utf32[1]} << 16 |
                 std::uint32_t{utf32[2]} << 8 | utf32[3];
    }
    iconv_close(decode);
    iconv_close(encode);
    return cp;
}

// Every lead and trail pair: a character exactly when the system's converter reads one there.
// (GB18030's trails 0x30-0x39 start four-byte codes, which the system reads on its own terms.)
TEST(InvalidSpelling, EveryTwoBytePairAgreesWithTheSystemsConverter) {
    for (auto [encoding, name] : {std::pair{TextEncoding::Big5, "CP950"},
                                  std::pair{TextEncoding::Gb18030, "GB18030"},
                                  std::pair{TextEncoding::Gbk, "GB18030"}}) {
        int characters = 0;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                if (encoding != TextEncoding::Big5 && trail >= 0x30 && trail <= 0x39) continue;
                const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
                const auto expected = systemDecodes(name, lead, trail);
                const DecodedChar got = decodeChar(encoding, pair);
                const bool character = got.status == DecodedChar::Ok && got.length == 2;
                ASSERT_EQ(character, expected.has_value())
                    << encodingName(encoding) << " " << std::hex << lead << " " << trail;
                if (expected) {
                    ASSERT_EQ(got.codePoint, *expected) << std::hex << lead << " " << trail;
                    ++characters;
                }
            }
        }
        EXPECT_GT(characters, 13000) << encodingName(encoding);
    }
}
#endif

}  // namespace
}  // namespace tesmadil
