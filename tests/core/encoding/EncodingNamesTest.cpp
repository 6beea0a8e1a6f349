/*
 * Checks how encoding names are looked up: each spelling maps to a kind (a readable text encoding,
 * UTF-16 ordered by its mark, automatic, known but unsupported, or unknown), an encoding and the
 * matching Python codec name. Case, and runs of '-', '_' or spaces, do not matter, but other
 * punctuation, spaces inside a word and non-ASCII bytes make a name unknown. Further tests check
 * refusal messages and the byte order chosen from a UTF-16 mark.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/encoding/EncodingNames.h"

namespace tesmadil {
namespace {

struct Named {
    const char* name;
    NamedEncoding::Kind kind;
    TextEncoding encoding;  // for Text and Utf16ByMark
    // The codec name a lookup must report, which can differ from the spelling given ("ms950" gives
    // "cp950"); empty for unknown names.
    const char* codec;
};

using Kind = NamedEncoding::Kind;

class EncodingNames : public testing::TestWithParam<Named> {};

TEST_P(EncodingNames, StandForWhatPythonsCodecsMakeOfThem) {
    const Named& expected = GetParam();
    const NamedEncoding named = lookupEncodingName(expected.name);
    EXPECT_EQ(named.kind, expected.kind);
    EXPECT_EQ(named.codec, expected.codec);
    if (expected.kind == Kind::Text || expected.kind == Kind::Utf16ByMark)
        EXPECT_EQ(named.encoding, expected.encoding);
}

// Separators are folded, not dropped: "utf-16le" and "utf 8" are found, yet "utf16le", "g b k" and
// "big5tw" are unknown. "utf8" is found only because it is an alias of its own. "gb2312" and
// "euc-cn" read as GBK while keeping their own codec name.
INSTANTIATE_TEST_SUITE_P(
    Spellings, EncodingNames,
    testing::Values(
        // The codecs' own names, in any case, with '-', '_', spaces and runs of them alike.
        Named{"gbk", Kind::Text, TextEncoding::Gbk, "gbk"},
        Named{"GBK", Kind::Text, TextEncoding::Gbk, "gbk"},
        Named{" gbk", Kind::Text, TextEncoding::Gbk, "gbk"},
        Named{"utf-8", Kind::Text, TextEncoding::Utf8, "utf_8"},
        Named{"UTF_8", Kind::Text, TextEncoding::Utf8, "utf_8"},
        Named{"utf 8", Kind::Text, TextEncoding::Utf8, "utf_8"},
        Named{"-utf--8", Kind::Text, TextEncoding::Utf8, "utf_8"},
        Named{"utf-8-sig", Kind::Text, TextEncoding::Utf8, "utf_8_sig"},
        Named{"utf-16-le", Kind::Text, TextEncoding::Utf16Le, "utf_16_le"},
        Named{"utf-16le", Kind::Text, TextEncoding::Utf16Le, "utf_16_le"},
        Named{"UTF-16BE", Kind::Text, TextEncoding::Utf16Be, "utf_16_be"},
        Named{"utf-16", Kind::Utf16ByMark, TextEncoding::Utf16Le, "utf_16"},
        Named{"gb18030", Kind::Text, TextEncoding::Gb18030, "gb18030"},
        Named{"gb2312", Kind::Text, TextEncoding::Gbk, "gb2312"},
        Named{"big5", Kind::Text, TextEncoding::Big5, "big5"},
        Named{"Big5-TW", Kind::Text, TextEncoding::Big5, "big5"},
        Named{"auto", Kind::Automatic, TextEncoding::Utf8, "auto"},
        Named{"AUTO", Kind::Automatic, TextEncoding::Utf8, "auto"},
        // Python's aliases.
        Named{"u8", Kind::Text, TextEncoding::Utf8, "utf_8"},
        Named{"utf8", Kind::Text, TextEncoding::Utf8, "utf_8"},
        Named{"ms936", Kind::Text, TextEncoding::Gbk, "gbk"},
        Named{"cp936", Kind::Text, TextEncoding::Gbk, "gbk"},
        Named{"936", Kind::Text, TextEncoding::Gbk, "gbk"},
        Named{"euc-cn", Kind::Text, TextEncoding::Gbk, "gb2312"},
        Named{"gb18030-2000", Kind::Text, TextEncoding::Gb18030, "gb18030"},
        Named{"u16", Kind::Utf16ByMark, TextEncoding::Utf16Le, "utf_16"},
        Named{"ms950", Kind::Text, TextEncoding::Big5, "cp950"},
        // Known to Python, not read by the engine.
        Named{"big5hkscs", Kind::Unsupported, TextEncoding::Utf8, "big5hkscs"},
        Named{"HKSCS", Kind::Unsupported, TextEncoding::Utf8, "big5hkscs"},
        Named{"utf-32", Kind::Unsupported, TextEncoding::Utf8, "utf_32"},
        Named{"latin1", Kind::Unsupported, TextEncoding::Utf8, "latin_1"},
        Named{"shift_jis", Kind::Unsupported, TextEncoding::Utf8, "shift_jis"},
        // Spellings Python refuses.
        Named{"utf16le", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"g b k", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"big5tw", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"utf.8", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"utf-8.", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"--", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"gbk\xC3\xA9", Kind::Unknown, TextEncoding::Utf8, ""},
        Named{"klingon", Kind::Unknown, TextEncoding::Utf8, ""}));

// The lookup uses the string's full length, so "gbk" followed by a NUL byte is not taken as "gbk".
TEST(EncodingNames, NulEndsNothingEarly) {
    EXPECT_EQ(lookupEncodingName(std::string("gbk\0", 4)).kind, Kind::Unknown);
}

// The third argument decides whether 'auto' leads the list of suggestions: with false the list
// starts at 'gbk', with true it starts at 'auto'. The second check compares only the first 31
// characters, up to that word.
TEST(EncodingNames, RefusalsSayWhyAndWhatToUse) {
    EXPECT_EQ(refusedEncodingMessage("big5hkscs", lookupEncodingName("big5hkscs"), false),
              "the encoding 'big5hkscs' is not supported: use 'gbk', 'gb2312', 'gb18030', "
              "'utf-8', 'utf-16', 'utf-16le', 'utf-16be' or 'big5'");
    EXPECT_EQ(refusedEncodingMessage("x", lookupEncodingName("x"), true).substr(0, 31),
              "unknown encoding 'x': use 'auto");
}

// FE FF gives big-endian and FF FE little-endian. Bytes with no mark, and a single byte too short
// to hold one, both give little-endian.
TEST(EncodingNames, Utf16TakesItsOrderFromTheMark) {
    EXPECT_EQ(utf16OrderOfMark("\xFE\xFF\x56\xFD"), TextEncoding::Utf16Be);
    EXPECT_EQ(utf16OrderOfMark("\xFF\xFE\xFD\x56"), TextEncoding::Utf16Le);
    EXPECT_EQ(utf16OrderOfMark("\xFD\x56"), TextEncoding::Utf16Le);
    EXPECT_EQ(utf16OrderOfMark("\xFE"), TextEncoding::Utf16Le);
}

}  // namespace
}  // namespace tesmadil
