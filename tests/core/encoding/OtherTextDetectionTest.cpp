// Real text that is not Chinese (other languages' manual pages and program translations, in
// UTF-8 and the encodings those languages are kept in; Chinese in HZ and ISO-2022; binaries):
// converting it never changes a byte. It is refused, or comes out as it went in. Strings of 16
// characters are too short for that to hold of every one of them yet (the detection benchmark
// counts them); from 64 characters on it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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
// changed. (Shorter foreign parts are MixedText's.)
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

// A file in two encodings: Chinese in GBK (or Big5) with a page of another text in it, after the
// Chinese or inside it, within the first 64 KB or past them, whose bytes are valid GBK (Big5)
// too. Found from the text, it is refused by what that page looks like, and not a byte of it is
// changed; with its encoding named, it converts as before.
struct ForeignPage {
    const char* kind;     // the end of OtherText kinds: "ko, EUC-KR" takes "man ko, EUC-KR" and "mo ko, EUC-KR"
    const char* message;  // inside the refusal
};
struct Placement {
    const char* name;
    std::size_t before, page, after;  // bytes of Chinese, of the page, of Chinese
    TextEncoding encoding = TextEncoding::Gbk;  // of the Chinese
};

class MixedText : public ::testing::TestWithParam<std::tuple<ForeignPage, Placement>> {
  protected:
    // Chinese in GBK (the fortunes) or Big5 (the manual pages of Taiwan), at least `bytes` of
    // it, cut after a line.
    static std::optional<std::string> chinese(std::size_t bytes, TextEncoding encoding) {
        static std::map<TextEncoding, std::string> byEncoding;
        std::string& text = byEncoding[encoding];
        if (text.empty()) {
            for (const test::RealTextSource& source : test::realTextSources()) {
                if (source.name != (encoding == TextEncoding::Big5 ? "zh_TW man" : "fortunes")) continue;
                for (const std::u32string& sample : test::realTextSamples(source, 1500, 80, 2026)) {
                    if (auto encoded = test::encodeText(sample, encoding)) text += *encoded + "\n";
                }
            }
        }
        return cut(text, bytes);
    }
    // The lines of texts of the kind that have bytes beyond ASCII and are valid in the encoding,
    // one after another, at least `bytes` of them: a page of that text which reads so throughout.
    static std::optional<std::string> page(const std::string& kind, TextEncoding encoding, std::size_t bytes) {
        static const std::vector<test::OtherText> others = test::otherTexts(40, 2026);
        static std::map<std::pair<std::string, TextEncoding>, std::string> byKind;
        std::string& text = byKind[{kind, encoding}];
        if (text.empty()) {
            for (const test::OtherText& other : others) {
                const std::string_view k = other.kind;
                if (k.size() <= kind.size() || k.substr(k.size() - kind.size()) != kind ||
                    k[k.size() - kind.size() - 1] != ' ')
                    continue;
                for (std::size_t at = 0; at < other.bytes.size();) {
                    const std::size_t end = std::min(other.bytes.find('\n', at), other.bytes.size());
                    const std::string line = other.bytes.substr(at, end - at) + "\n";
                    const bool beyondAscii = std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; });
                    if (beyondAscii && test::decodeText(line, encoding)) text += line;
                    at = end + 1;
                }
            }
        }
        return cut(text, bytes);
    }
    static std::optional<std::string> cut(const std::string& text, std::size_t bytes) {
        if (bytes == 0) return std::string();
        const std::size_t end = text.find('\n', bytes);
        if (end == std::string::npos) return std::nullopt;
        return text.substr(0, end + 1);
    }
};

TEST_P(MixedText, IsRefusedByWhatItsForeignPartLooksLike) {
    const auto& [foreign, placement] = GetParam();
    const auto before = chinese(placement.before, placement.encoding),
               after = chinese(placement.after, placement.encoding);
    if (!before || !after) GTEST_SKIP() << "needs Debian's Chinese fortunes and manual pages";
    const auto rest = page(foreign.kind, placement.encoding, placement.page);
    if (!rest) GTEST_SKIP() << "no page of " << foreign.kind << " text here that reads so (Debian's manual pages and translations)";
    const std::string mixed = *before + *rest + *after;
    const test::OtherOutcome outcome = test::convertOtherText(mixed);
    EXPECT_EQ(outcome.verdict, test::OtherVerdict::Refused)
        << rest->size() << " bytes of " << foreign.kind << " taken for " << outcome.detail;
    if (outcome.verdict == test::OtherVerdict::Refused)
        EXPECT_NE(outcome.detail.find(foreign.message), std::string::npos) << outcome.detail;

    // Fed in pieces cut anywhere, as a file or a stream is read, it is refused alike.
    for (const std::size_t size : {std::size_t{1}, std::size_t{1000}, std::size_t{4099}}) {
        EncodingDetector detector;
        for (std::size_t at = 0; at < mixed.size() && detector.wantsMore(); at += size)
            detector.feed(std::string_view(mixed).substr(at, size), at + size >= mixed.size());
        std::string refusal;
        try {
            detector.encoding();
        } catch (const Error& error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal, outcome.detail) << "in pieces of " << size << " bytes";
    }

    // Named, the encoding is the caller's word: the text converts, the page with it.
    std::string out;
    TwoPassConversion named(test::shippedDictionary(), Direction::JTF, false, placement.encoding, placement.encoding);
    EXPECT_NO_THROW({
        named.scan(mixed, true);
        named.convert(mixed, true, out);
    });
    EXPECT_NE(out, mixed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MixedText,
    ::testing::Combine(
        ::testing::Values(ForeignPage{"ko, EUC-KR", "Korean text in EUC-KR"},
                          ForeignPage{"ja, EUC-JP", "Japanese text in EUC-JP"},
                          ForeignPage{"ja, SHIFT_JIS", "Japanese"},
                          ForeignPage{"ru, CP1251", "8-bit"},
                          ForeignPage{"ru, KOI8-R", "8-bit"},
                          ForeignPage{"fr, ISO-8859-1", "8-bit"},
                          ForeignPage{"de, CP1252", "8-bit"},
                          ForeignPage{"ru, UTF-8", "UTF-8"},
                          ForeignPage{"fr, UTF-8", "UTF-8"},
                          ForeignPage{"ko, UTF-8", "UTF-8"}),
        ::testing::Values(Placement{"PageAfterChinese", 3000, 4000, 0},
                          Placement{"PageInsideChinese", 3000, 4000, 3000},
                          Placement{"PagePast64KB", 70000, 4000, 0},
                          Placement{"PageInsideChinesePast64KB", 70000, 4000, 9000},
                          Placement{"ShortPageInsideChinese", 3000, 2000, 3000},
                          Placement{"ShortPageInsideBig5", 3000, 2000, 3000, TextEncoding::Big5},
                          Placement{"ShortPageInsideBig5Past64KB", 70000, 2000, 9000, TextEncoding::Big5})),
    [](const auto& info) {
        std::string name;
        for (const char* c = std::get<0>(info.param).kind; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name + "_" + std::get<1>(info.param).name;
    });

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
