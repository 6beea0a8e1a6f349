// What the converter gives a Windows console: its bytes as UTF-16, in pieces cut anywhere.
#include <gtest/gtest.h>

#include <string>

#include "cli/ConsoleText.h"

namespace {

using tesmadil::TextEncoding;
using tesmadil::cli::ConsoleText;

// One row of the table: the encoding the converter is built with, the raw bytes it is fed, and the
// UTF-16 text it must give back, with a name for the test.
struct Case {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    std::u16string shown;
};

class ConsoleTextTest : public testing::TestWithParam<Case> {};

TEST_P(ConsoleTextTest, WholeAndInPiecesOfEverySize) {
    const Case& c = GetParam();
    // First the whole input in one call, then the same input in pieces, so both paths must agree
    // with the same expected text.
    EXPECT_EQ(ConsoleText(c.encoding).take(c.bytes), c.shown);
    for (std::size_t size = 1; size <= 5; ++size) {
        // A fresh converter for each size, so state carried between pieces in one size's run
        // cannot reach the next.
        ConsoleText console(c.encoding);
        std::u16string shown;
        // substr clamps the last piece: six bytes in pieces of four arrive as four, then two.
        for (std::size_t at = 0; at < c.bytes.size(); at += size)
            shown += console.take(std::string_view(c.bytes).substr(at, size));
        EXPECT_EQ(shown, c.shown) << "pieces of " << size;
    }
}

// Each row's name labels its instance, e.g.
// Encodings/ConsoleTextTest.WholeAndInPiecesOfEverySize/Gbk.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ConsoleTextTest,
    testing::Values(
        Case{"Utf8", TextEncoding::Utf8, "\xe5\x9c\x8b\xe5\xae\xb6 ok\r\n", u"國家 ok\r\n"},
        Case{"Utf8MarkDropped", TextEncoding::Utf8, "\xef\xbb\xbf\xe5\x9c\x8b", u"國"},
        Case{"Utf8BeyondBmp", TextEncoding::Utf8, "\xf0\x9f\x98\x80!", u"\U0001F600!"},
        Case{"Utf8Broken", TextEncoding::Utf8, "a\xff" "b", u"a\uFFFDb"},
        Case{"Gbk", TextEncoding::Gbk, "\x87\xf8\xbc\xd2", u"國家"},
        Case{"GbkByteNoCharacter", TextEncoding::Gbk, "\xff" "a", u"\uFFFDa"},
        Case{"Gb18030MarkDropped", TextEncoding::Gb18030, "\x84\x31\x95\x33\xb9\xfa", u"国"},
        Case{"Big5", TextEncoding::Big5, "\xb0\xea\xae\x61", u"國家"},
        Case{"Utf16Le", TextEncoding::Utf16Le, std::string("\xff\xfe\x0b\x57\xb6\x5b", 6), u"國家"},
        Case{"Utf16Be", TextEncoding::Utf16Be, std::string("\x57\x0b\x00\x21", 4), u"國!"},
        Case{"AMarkLaterIsAChar", TextEncoding::Utf8, "a\xef\xbb\xbf", u"a\uFEFF"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
