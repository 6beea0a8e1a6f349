// Real text that is not Chinese (other languages' manual pages and program translations, in
// UTF-8 and the encodings those languages are kept in; Chinese in HZ and ISO-2022; binaries):
// converting it never changes a byte. It is refused, or comes out as it went in. Strings of 16
// characters are too short for that to hold of every one of them yet (the detection benchmark
// counts them); from 64 characters on it does.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "support/OtherText.h"

namespace tesmadil {
namespace {

TEST(OtherTextDetection, NothingIsDamaged) {
    const auto texts = test::otherTexts(6, 2026);
    if (texts.size() < 100) GTEST_SKIP() << "needs Debian's manual pages in other languages";
    std::map<std::string, int> damaged;
    for (const test::OtherText& text : texts) {
        if (text.characters != 0 && text.characters < 64) continue;
        const test::OtherOutcome outcome = test::convertOtherText(text.bytes);
        if (outcome.verdict != test::OtherVerdict::Damaged) continue;
        if (++damaged[text.kind] <= 2)
            ADD_FAILURE() << text.kind << " (" << text.name << ") taken for " << outcome.detail
                          << " and changed";
    }
    for (const auto& [kind, count] : damaged) ADD_FAILURE() << kind << ": " << count << " damaged";
}

// A file that starts with a few kilobytes of Chinese and goes on far longer in Korean or
// Japanese: the start does not vouch for the rest, which the sample reaches and which is never
// changed. (Shorter foreign parts, and a page of UTF-8 or of an 8-bit alphabet after GBK, can
// still read as GBK: two encodings in one file.)
TEST(OtherTextDetection, AChineseStartDoesNotVouchForALongerRest) {
    std::optional<std::string> start;
    for (const test::RealTextSource& source : test::realTextSources()) {
        if (source.name != "fortunes") continue;
        for (const std::u32string& sample : test::realTextSamples(source, 1500, 1, 2026))
            start = test::encodeText(sample, TextEncoding::Gbk);
    }
    if (!start) GTEST_SKIP() << "needs Debian's Chinese fortunes";
    std::map<std::string, std::string> rests;  // by encoding, the texts one after another
    for (const test::OtherText& text : test::otherTexts(40, 2026)) {
        for (const char* kind : {"man ko, EUC-KR", "man ja, EUC-JP", "man ja, SHIFT_JIS"}) {
            if (text.kind == kind && rests[kind].size() < 60 * 1024) rests[kind] += text.bytes;
        }
    }
    if (rests.empty()) GTEST_SKIP() << "needs Debian's Korean and Japanese manual pages";
    for (const auto& [kind, rest] : rests) {
        const std::string mixed = *start + rest;
        const test::OtherOutcome outcome = test::convertOtherText(mixed);
        EXPECT_NE(outcome.verdict, test::OtherVerdict::Damaged)
            << kind << ", " << rest.size() << " bytes after Chinese, taken for " << outcome.detail;
    }
}

// Texts in encodings this program does not read are refused by the name of what they look like
// (an 8-bit text may instead come out as it went in), and a refusal never blames an encoding
// the text is plainly not in.
struct Named {
    const char* kind;     // the start of an OtherText kind
    const char* message;  // inside the refusal
};

class RefusedByName : public ::testing::TestWithParam<Named> {};

TEST_P(RefusedByName, SaysWhatTheTextLooksLike) {
    int seen = 0, named = 0;
    for (const test::OtherText& text : test::otherTexts(4, 7)) {
        if (text.kind.rfind(GetParam().kind, 0) != 0 || text.bytes.size() < 200) continue;
        ++seen;
        const test::OtherOutcome outcome = test::convertOtherText(text.bytes);
        EXPECT_NE(outcome.verdict, test::OtherVerdict::Damaged) << text.name;
        if (outcome.verdict != test::OtherVerdict::Refused) continue;
        EXPECT_NE(outcome.detail.find(GetParam().message), std::string::npos)
            << text.kind << " (" << text.name << "): " << outcome.detail;
        ++named;
    }
    if (seen == 0) GTEST_SKIP() << "no " << GetParam().kind << " text here";
    EXPECT_GE(named * 2, seen) << GetParam().kind << ": most refused by name";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedByName,
    ::testing::Values(Named{"mo ko, EUC-KR", "Korean text in EUC-KR"},
                      Named{"mo ja, EUC-JP", "Japanese text in EUC-JP"},
                      Named{"mo ja, SHIFT_JIS", "Japanese text in Shift_JIS"},
                      Named{"mo ja, ISO-2022-JP", "ISO-2022"},
                      Named{"zh, HZ", "HZ"},
                      Named{"zh, ISO-2022-CN", "ISO-2022"},
                      Named{"man ru, CP1251", "8-bit"},
                      Named{"man fr, ISO-8859-1", "8-bit"},
                      Named{"binary, 4 KB", "binary"}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.kind; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

}  // namespace
}  // namespace tesmadil
