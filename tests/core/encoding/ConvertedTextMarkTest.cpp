#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/encoding/ConvertedTextMark.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/ExpansionCache.h"
#include "core/engine/HeldTextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "core/words/WordConverter.h"
#include "core/words/WordStream.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

struct MarkCase {
    TextEncoding output;
    bool inputMarked;
    bool marks;
};

class ConvertedTextMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ConvertedTextMark, IsWrittenWhereTheRuleSays) {
    const MarkCase& c = GetParam();
    EXPECT_EQ(marksConvertedText(c.output, c.inputMarked), c.marks);
    // An empty text has UTF-16's mark alone.
    const bool utf16 = c.output == TextEncoding::Utf16Le || c.output == TextEncoding::Utf16Be;
    EXPECT_EQ(emptyConvertedText(c.output), utf16 ? byteOrderMark(c.output) : "");
}

// Every way a text is converted follows the one rule: the engine's two readings, its walk over
// a text held in memory, and conversion by words, on a text with its mark and without; and an
// empty text by the table.
TEST_P(ConvertedTextMark, IsTheSameForEveryConversion) {
    const MarkCase& c = GetParam();
    if (c.inputMarked && byteOrderMark(c.output).empty()) GTEST_SKIP() << "no mark to come in";
    // GB18030 that stays GB18030 goes byte for byte, its bytes (a mark among them) as they came.
    if (c.inputMarked && c.output == TextEncoding::Gb18030) GTEST_SKIP() << "byte for byte";
    const std::string text = (c.inputMarked ? std::string(byteOrderMark(c.output)) : "") + [&] {
        std::string s;
        for (char32_t cp : U"国家a") encodeChar(c.output, cp, s);
        return s;
    }();
    const std::string mark(byteOrderMark(c.output));
    const auto marked = [&](const std::string& out) { return !mark.empty() && out.starts_with(mark); };
    const auto& dictionary = test::shippedDictionary();
    for (const std::string& t : {text, std::string()}) {
        TwoPassConversion twoReadings(dictionary, Direction::JTF, false, c.output);
        std::string out;
        twoReadings.scan(t, true);
        twoReadings.convert(t, true, out);
        EXPECT_EQ(marked(out), t.empty() ? !emptyConvertedText(c.output).empty() : c.marks) << "two readings";
        const ExpansionCache cache(dictionary, Direction::JTF, false);
        std::string held;
        if (convertHeldText(cache, t, c.output, held))
            EXPECT_EQ(held, out) << "held";
    }
    words::WordStream stream(words::WordConverter::shared(Direction::JTF, false), c.output, c.output);
    std::string byWords;
    stream.convert(text, true, byWords);
    EXPECT_EQ(marked(byWords), c.marks) << "by words";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ConvertedTextMark,
    ::testing::Values(MarkCase{TextEncoding::Utf16Le, false, true}, MarkCase{TextEncoding::Utf16Le, true, true},
                      MarkCase{TextEncoding::Utf16Be, false, true}, MarkCase{TextEncoding::Utf16Be, true, true},
                      MarkCase{TextEncoding::Utf8, false, false}, MarkCase{TextEncoding::Utf8, true, true},
                      MarkCase{TextEncoding::Gb18030, false, false}, MarkCase{TextEncoding::Gb18030, true, false},
                      MarkCase{TextEncoding::Gbk, false, false}, MarkCase{TextEncoding::Big5, false, false}));

}  // namespace
}  // namespace tesmadil
