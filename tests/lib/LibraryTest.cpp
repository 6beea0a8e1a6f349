#include "tesmadil/tesmadil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/encoding/GbkCodec.h"
#include "core/encoding/GbkWalk.h"
#include "core/engine/TextConversion.h"
#include "support/ShippedDictionary.h"

namespace {

using tesmadil::Encoding;
using tesmadil::Options;

Options with(bool annotate, Encoding encoding) {
    return Options().annotate(annotate).encoding(encoding);
}

struct Call {
    const char* name;
    bool traditional;
    Options options;
    std::string input, output;
    friend void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }
};

class LibraryConverts : public ::testing::TestWithParam<Call> {};

TEST_P(LibraryConverts, OneCall) {
    const Call& c = GetParam();
    const std::string out = c.traditional ? tesmadil::toTraditional(c.input, c.options)
                                          : tesmadil::toSimplified(c.input, c.options);
    EXPECT_EQ(out, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryConverts,
    ::testing::Values(Call{"Utf8", true, {}, "国家", "國家"},
                      Call{"Utf8Simplified", false, {}, "乾隆皇帝", "干隆皇帝"},
                      Call{"Annotated", true, with(true, Encoding::Utf8), "简体中文", "简(簡) 体(體) 中文"},
                      Call{"OutsideGbkPassesThrough", true, {}, "国😀𠀀", "國😀𠀀"},
                      Call{"ByteOrderMarkKept", true, {}, "\xEF\xBB\xBF国", "\xEF\xBB\xBF國"},
                      Call{"Gbk", true, with(false, Encoding::Gbk), "\xB9\xFA", "\x87\xF8"},
                      Call{"GbkAnyBytes", true, with(false, Encoding::Gbk), "\x80\xFF", "\x80\xFF"},
                      Call{"Gb18030", true, with(false, Encoding::Gb18030),
                           "\xB9\xFA\x95\x32\x82\x36", "\x87\xF8\x95\x32\x82\x36"},
                      Call{"Utf16Le", true, with(false, Encoding::Utf16Le), "\xFF\xFE\xFD\x56",
                           "\xFF\xFE\x0B\x57"},
                      Call{"Utf16BeGetsAMark", true, with(false, Encoding::Utf16Be), "\x56\xFD",
                           "\xFE\xFF\x57\x0B"},
                      Call{"Big5", true, with(false, Encoding::Big5), "a", "a"},
                      Call{"Empty", true, {}, "", ""},
                      Call{"AutoUtf8", true, with(false, Encoding::Auto), "国家", "國家"},
                      // 这是国家的简体中文, clearly GBK.
                      Call{"AutoGbk", true, with(false, Encoding::Auto),
                           "\xD5\xE2\xCA\xC7\xB9\xFA\xBC\xD2\xB5\xC4\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4",
                           "\xDF@\xCA\xC7\x87\xF8\xBC\xD2\xB5\xC4\xBA\x86\xF3w\xD6\xD0\xCE\xC4"},
                      Call{"AutoByMark", true, with(false, Encoding::Auto), "\xFF\xFE\xFD\x56",
                           "\xFF\xFE\x0B\x57"}),
    [](const auto& info) { return info.param.name; });

TEST(Library, RefusesTextWhoseEncodingCannotBeTold) {
    // Two GBK characters are two Big5 ones as well.
    try {
        tesmadil::toTraditional("\xB9\xFA\xBC\xD2", with(false, Encoding::Auto));
        FAIL();
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_STREQ(error.what(), "The text's encoding is unclear (GBK or Big5?). Name its encoding.");
    }
    tesmadil::StreamConverter stream(tesmadil::Target::Traditional, with(false, Encoding::Auto));
    EXPECT_THROW(stream.scan("\xB9\xFA\xBC\xD2", true), tesmadil::ConversionError);
}

TEST(Library, RefusesTextThatIsNotValidNamingTheOffset) {
    try {
        tesmadil::toTraditional("ab\xFF");
        FAIL();
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_EQ(error.offset(), 2u);
        EXPECT_NE(std::string(error.what()).find("UTF-8"), std::string::npos);
    }
    EXPECT_THROW(tesmadil::toSimplified("\x81", with(false, Encoding::Gb18030)),
                 tesmadil::ConversionError);
    // Big5 holds the traditional result, not the simplified one.
    EXPECT_EQ(tesmadil::toTraditional("\xB0\xEA", with(false, Encoding::Big5)), "\xB0\xEA");
    EXPECT_THROW(tesmadil::toSimplified("\xB0\xEA", with(false, Encoding::Big5)),
                 tesmadil::ConversionError);
    EXPECT_STREQ(tesmadil::version(), "1.03");
}

// A character the result's encoding cannot hold is named in UTF-8, as every message of the
// library is, and a converter's buffer is left as it was.
TEST(Library, NamesTheCharacterThatCannotBeWrittenInUtf8) {
    const tesmadil::Converter converter(tesmadil::Target::Simplified, with(false, Encoding::Big5));
    std::string out = "before";
    try {
        converter.convert("a\xB0\xEA", out);  // a國
        FAIL();
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_EQ(error.offset(), 1u);
        EXPECT_STREQ(error.what(), "The character U+56FD (国) at byte offset 1 cannot be written in Big5");
    }
    EXPECT_EQ(out, "before");

    // Also a text long enough to go through the engine's walks, failing far into it.
    const std::string longText = std::string(300000, 'a') + "\xB0\xEA";
    try {
        converter.convert(longText, out);
        FAIL();
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_EQ(error.offset(), 300000u);
    }
    EXPECT_TRUE(out == "before") << out.size() << " bytes";
}

// A stream used out of turn says so: its result would be unknown.
TEST(Library, StreamConvertedBeforeItIsScannedIsRefused) {
    tesmadil::StreamConverter stream(tesmadil::Target::Traditional);
    std::string out;
    EXPECT_THROW(stream.convert("国", true, out), std::logic_error);
    stream.scan("国", true);
    EXPECT_THROW(stream.scan("国", true), std::logic_error);
    stream.convert("国", true, out);
    EXPECT_EQ(out, "國");
    // Once the last piece is converted, more would be converted against another text's scan.
    EXPECT_THROW(stream.convert("国", true, out), std::logic_error);
    EXPECT_THROW(stream.convert("", false, out), std::logic_error);
    EXPECT_EQ(out, "國");
}

// A stream moves: returned from a function, kept in a vector; one moved from says so.
tesmadil::StreamConverter scannedStream(std::string_view text) {
    tesmadil::StreamConverter stream(tesmadil::Target::Traditional);
    stream.scan(text, true);
    return stream;
}

TEST(Library, StreamConvertersMove) {
    static_assert(std::is_nothrow_move_constructible_v<tesmadil::StreamConverter>);
    static_assert(std::is_nothrow_move_assignable_v<tesmadil::StreamConverter>);
    static_assert(!std::is_copy_constructible_v<tesmadil::StreamConverter>);
    std::vector<tesmadil::StreamConverter> streams;
    for (const char* text : {"国", "家", "书"}) streams.push_back(scannedStream(text));
    tesmadil::StreamConverter moved = std::move(streams[1]);
    std::string out;
    streams[0].convert("国", true, out);
    streams[2].convert("书", true, out);
    moved.convert("家", true, out);
    EXPECT_EQ(out, "國書家");
    EXPECT_THROW(streams[1].convert("家", true, out), std::logic_error);
    streams[1] = scannedStream("国");
    streams[1].convert("国", true, out);
    EXPECT_EQ(out, "國書家國");
}

// Options::mark false: a UTF-16 result has a mark only where its text had one, also from a
// stream, so that texts converted piece by piece join up.
TEST(Library, Utf16ResultsWithoutAnAddedMark) {
    const Options noMark = Options().encoding(Encoding::Utf16Le).mark(false);
    const std::string guo("\xFD\x56", 2), kuo("\x0B\x57", 2), bom("\xFF\xFE", 2);
    EXPECT_EQ(tesmadil::toTraditional("", noMark), "");
    EXPECT_EQ(tesmadil::toTraditional(guo, noMark), kuo);
    EXPECT_EQ(tesmadil::toTraditional(bom + guo, noMark), bom + kuo);
    EXPECT_EQ(tesmadil::toTraditional("", Options().encoding(Encoding::Utf16Le)), bom);
    EXPECT_EQ(tesmadil::toTraditional(std::string("\xFE\xFF\x56\xFD", 4),
                                      Options().encoding(Encoding::Auto).mark(false)),
              std::string("\xFE\xFF\x57\x0B", 4));
    for (const std::string& text : {guo, bom + guo, std::string()}) {
        // Cut after the first byte, where there is one.
        const std::string_view whole(text), first = whole.substr(0, 1), rest = whole.substr(first.size());
        tesmadil::StreamConverter stream(tesmadil::Target::Traditional, noMark);
        stream.scan(first, false);
        stream.scan(rest, true);
        std::string out;
        stream.convert(first, false, out);
        stream.convert(rest, true, out);
        EXPECT_EQ(out, tesmadil::toTraditional(text, noMark));
    }
}

// Found from a long text as the converter finds it from a file, the first pieces scored and the
// rest checked: the named encoding's result, and a fault far past the first piece at its offset.
TEST(Library, AutoOnLongTextsIsTheNamedEncodingsResult) {
    std::string utf8, gbk;
    while (utf8.size() < 1000000) {
        utf8 += "这是简体中文的转换测试，乾隆皇帝。abc\n";
        gbk += tesmadil::gbk::fromUtf8("这是简体中文的转换测试，乾隆皇帝。abc\n");
    }
    const Options automatic = Options().encoding(Encoding::Auto);
    EXPECT_EQ(tesmadil::toTraditional(utf8, automatic), tesmadil::toTraditional(utf8));
    EXPECT_EQ(tesmadil::toTraditional(gbk, automatic),
              tesmadil::toTraditional(gbk, Options().encoding(Encoding::Gbk)));
    std::string cut = utf8;
    const std::size_t offset = cut.find('a', 700000);
    cut[offset] = '\xFF';
    try {
        tesmadil::toTraditional(cut, automatic);
        ADD_FAILURE() << "accepted";
    } catch (const tesmadil::ConversionError& error) {
        EXPECT_EQ(error.offset(), offset);
        EXPECT_NE(std::string(error.what()).find("UTF-8"), std::string::npos) << error.what();
    }
}

// As the docs give it: cheap to copy.
static_assert(sizeof(tesmadil::Converter) == 2 * sizeof(void*));
// Its options are the library's own: a pointer, whatever settings come later.
static_assert(sizeof(tesmadil::Options) == sizeof(void*));

// The version, for a check at compile time, and the same as the library's own.
TEST(Library, VersionMacros) {
    static_assert(TESMADIL_VERSION_NUMBER == TESMADIL_VERSION_MAJOR * 10000 + TESMADIL_VERSION_MINOR * 100);
#if TESMADIL_VERSION_NUMBER < 10300
#error "the version macros are older than the library"
#endif
    EXPECT_STREQ(TESMADIL_VERSION_STRING, tesmadil::version());
    EXPECT_EQ(std::to_string(TESMADIL_VERSION_MAJOR) + ".0" + std::to_string(TESMADIL_VERSION_MINOR),
              tesmadil::version());
}

// Short texts go through the tables made once, long ones through the engine's own walks: both
// give the stream's result, whatever the size.
TEST(Library, ConverterGivesTheStreamResultOnShortAndLongTexts) {
    const auto& table = tesmadil::test::shippedDictionary();
    std::mt19937 random(7);
    std::string gbk;
    while (gbk.size() < 400000) {
        gbk += random() % 2 ? table.simplified()[random() % table.size()]
                            : table.traditional()[random() % table.size()];
        if (random() % 9 == 0) gbk += "a\r\n";
    }
    const std::string utf8 = tesmadil::gbk::toUtf8(gbk);
    for (std::size_t size : {std::size_t{30}, std::size_t{3000}, utf8.size()}) {
        std::string text = utf8.substr(0, size);
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
        for (bool annotate : {false, true}) {
            for (auto target : {tesmadil::Target::Traditional, tesmadil::Target::Simplified}) {
                tesmadil::StreamConverter stream(target, with(annotate, Encoding::Utf8));
                std::string expected;
                stream.scan(text, true);
                stream.convert(text, true, expected);
                EXPECT_TRUE(tesmadil::Converter(target, with(annotate, Encoding::Utf8)).convert(text) ==
                            expected)
                    << size << " bytes";
            }
        }
    }
}

// The GBK calls, and the stream fed in pieces cut anywhere, give the whole-text result.
TEST(Library, GbkCallsAndStreamsGiveTheWholeTextResult) {
    const auto& table = tesmadil::test::shippedDictionary();
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        std::string gbk;
        while (gbk.size() < 20000) {
            const unsigned pick = random() % 10;
            gbk += pick < 5   ? table.simplified()[random() % table.size()]
                   : pick < 8 ? table.traditional()[random() % table.size()]
                              : std::string(pick == 8 ? "\r\n" : "ab");
        }
        const bool annotate = round % 2 == 1;
        const auto direction = round % 4 < 2 ? tesmadil::Direction::JTF : tesmadil::Direction::FTJ;
        const std::string expected = tesmadil::convertWholeText(table, gbk, direction, annotate);
        const auto target = direction == tesmadil::Direction::JTF ? tesmadil::Target::Traditional
                                                                   : tesmadil::Target::Simplified;
        EXPECT_TRUE((direction == tesmadil::Direction::JTF
                         ? tesmadil::gbkToTraditional(gbk, {.annotate = annotate})
                         : tesmadil::gbkToSimplified(gbk, {.annotate = annotate})) == expected);

        // UTF-8 through the stream, pieces cut at random places, differently in each reading,
        // with characters outside GBK among the table's (they pass through as they are).
        std::string utf8, gb18030;
        for (std::size_t at = 0; at < gbk.size();) {
            const std::size_t n = std::min<std::size_t>(1 + random() % 40, gbk.size() - at);
            std::string part = gbk.substr(at, n);
            while (!part.empty() && tesmadil::gbk::lastCharStart(part) + 1 == part.size() &&
                   static_cast<unsigned char>(part.back()) >= 0x81)
                part.pop_back();  // no lead byte left without its second byte
            if (part.empty()) part = gbk.substr(at, std::min<std::size_t>(2, gbk.size() - at));
            at += part.size();
            static const char* const others[] = {"\xF0\x9F\x98\x80", "\xC3\xA9", "\xE3\x83\xBB",
                                                 "\xF0\xA0\x80\x80"};
            const std::string other = others[random() % 4];
            utf8 += tesmadil::gbk::toUtf8(part) + other;
            gb18030 += part + tesmadil::gbk::gb18030FromUtf8(other);
        }
        const std::string whole =
            tesmadil::gbk::gb18030ToUtf8(tesmadil::convertWholeText(table, gb18030, direction, annotate));
        tesmadil::StreamConverter stream(target, with(annotate, Encoding::Utf8));
        const auto feed = [&](auto&& call) {
            for (std::size_t at = 0; at < utf8.size();) {
                const std::size_t n = std::min<std::size_t>(random() % 3000, utf8.size() - at);
                call(std::string_view(utf8).substr(at, n), at + n == utf8.size());
                at += n;
            }
        };
        feed([&](std::string_view piece, bool last) { stream.scan(piece, last); });
        std::string out;
        feed([&](std::string_view piece, bool last) { stream.convert(piece, last, out); });
        EXPECT_TRUE(out == whole) << "round " << round;
    }
}

}  // namespace
