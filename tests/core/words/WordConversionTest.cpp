// Conversion by words on sentences for the characters with several forms, each expected
// result checked by hand against standard usage (OpenCC's standard traditional forms, as 裏
// and 麪, where regions differ).
#include <gtest/gtest.h>

#include <string>

#include "core/words/UncertainText.h"
#include "core/words/WordConverter.h"
#include "core/words/WordStream.h"

namespace tesmadil::words {
namespace {

std::u32string utf32(std::string_view utf8) {
    std::u32string text;
    for (std::size_t at = 0; at < utf8.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Utf8, utf8.substr(at));
        text += static_cast<char32_t>(c.codePoint);
        at += c.length;
    }
    return text;
}

std::string convert(Direction direction, std::string_view utf8, bool annotate = false) {
    std::u32string out;
    WordConverter::shared(direction, annotate).convert(utf32(utf8), out);
    return utf8Of(out);
}

struct Gold {
    const char* source;
    const char* expected;
};

class ToTraditional : public ::testing::TestWithParam<Gold> {};
class ToSimplified : public ::testing::TestWithParam<Gold> {};

TEST_P(ToTraditional, EachWordTakesItsForm) {
    EXPECT_EQ(convert(Direction::JTF, GetParam().source), GetParam().expected) << GetParam().source;
}
TEST_P(ToSimplified, EachWordTakesItsForm) {
    EXPECT_EQ(convert(Direction::FTJ, GetParam().source), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Gold, ToTraditional, ::testing::Values(
    // The cut: the longest word from the left would take 新制 and 此系.
    Gold{"重新制作", "重新製作"},
    Gold{"因此系统", "因此系統"},
    Gold{"我们需要重新制作这个节目", "我們需要重新製作這個節目"},
    Gold{"因此系统会自动更新", "因此系統會自動更新"},
    // Found on real text, where the longest word first takes a phrase meant for another
    // reading (时才, 在核, 到了, 是只, 它只, 你系).
    Gold{"只有在可写时才有意义", "只有在可寫時才有意義"},
    Gold{"该值是在核心的", "該值是在核心的"},
    Gold{"家伙找到了解决的办法", "傢伙找到了解決的辦法"},
    Gold{"文件都是只读的", "文件都是只讀的"},
    Gold{"它只影响服务器", "它只影響服務器"},
    Gold{"加载模块之后才可用", "加載模塊之後才可用"},
    Gold{"如果你系统的打印机", "如果你系統的打印機"},
    Gold{"他的头发很长", "他的頭髮很長"},
    Gold{"经济发展很快", "經濟發展很快"},
    Gold{"皇后的王冠", "皇后的王冠"},
    Gold{"三天之后再说", "三天之後再說"},
    Gold{"另一方面", "另一方面"},
    Gold{"一碗面条", "一碗麪條"},
    Gold{"操作系统", "操作系統"},
    Gold{"他们的关系很好", "他們的關係很好"},
    Gold{"保持联系", "保持聯繫"},
    Gold{"只有一只猫", "只有一隻貓"},
    Gold{"干部要把桌子擦干净", "幹部要把桌子擦乾淨"},
    Gold{"不要干涉别人", "不要干涉別人"},
    Gold{"翻开日历看历史", "翻開日曆看歷史"},
    Gold{"房间里面", "房間裏面"},
    Gold{"走了十公里", "走了十公里"},
    Gold{"山上的松树", "山上的松樹"},
    Gold{"放松一下", "放鬆一下"},
    Gold{"谷物丰收", "穀物豐收"},
    Gold{"山谷里的风", "山谷裏的風"},
    Gold{"尽管下雨", "儘管下雨"},
    Gold{"我会尽力", "我會盡力"},
    Gold{"明年的计划", "明年的計劃"},
    Gold{"去湖上划船", "去湖上划船"},
    Gold{"法律制度", "法律制度"},
    Gold{"制造汽车", "製造汽車"},
    Gold{"标签合并到上游", "標籤合併到上游"},
    Gold{"你只能控制下面的部分", "你只能控制下面的部分"},
    // Not Han: as it is, and it ends a word.
    Gold{"系统: v1.0\n头发", "系統: v1.0\n頭髮"}));

INSTANTIATE_TEST_SUITE_P(Gold, ToSimplified, ::testing::Values(
    Gold{"乾隆皇帝", "乾隆皇帝"},
    Gold{"我瞭解了", "我了解了"},
    Gold{"一目瞭然", "一目了然"},
    Gold{"桌子很乾淨", "桌子很干净"},
    Gold{"主要特徵", "主要特征"},
    Gold{"頭髮和發展", "头发和发展"},
    Gold{"係統與關係", "系统与关系"},
    // jieba holds 相容於 (a traditional spelling, seen 3 times): not a word that keeps 於.
    Gold{"映像相容於資料執行防止", "映像相容于资料执行防止"}));

struct RegionGold {
    Direction direction;
    Region region;
    const char* source;
    const char* expected;
};

class InRegion : public ::testing::TestWithParam<RegionGold> {};

TEST_P(InRegion, TakesTheRegionsForms) {
    std::u32string out;
    WordConverter::shared(GetParam().direction, false, GetParam().region).convert(utf32(GetParam().source), out);
    EXPECT_EQ(utf8Of(out), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Gold, InRegion, ::testing::Values(
    RegionGold{Direction::JTF, Region::Taiwan, "因为里面的头发，启动", "因為裡面的頭髮，啟動"},
    RegionGold{Direction::JTF, Region::HongKong, "因为里面的头发，启动", "因為裏面的頭髮，啓動"},
    RegionGold{Direction::JTF, Region::Standard, "因为里面的头发，启动", "因爲裏面的頭髮，啓動"},
    // Read back from the region's forms, then by words (瞭解 the word, 裡 read as 裏).
    RegionGold{Direction::FTJ, Region::Taiwan, "因為裡面，我瞭解了", "因为里面，我了解了"},
    RegionGold{Direction::FTJ, Region::HongKong, "啓動裏面", "启动里面"}));

// The region's own words, both ways (OpenCC's TWPhrases and their reverse; Hong Kong's phrases
// whose standard form it writes otherwise): each case also unlike the region's forms alone.
struct RegionWordsGold {
    Direction direction;
    Region region;
    const char* source;
    const char* expected;      // with the region's words
    const char* formsOnly;     // with the region's forms alone
};

class WithRegionWords : public ::testing::TestWithParam<RegionWordsGold> {};

TEST_P(WithRegionWords, TakesTheRegionsWords) {
    const RegionWordsGold& c = GetParam();
    std::u32string out;
    WordConverter::shared(c.direction, false, c.region, true).convert(utf32(c.source), out);
    EXPECT_EQ(utf8Of(out), c.expected) << c.source;
    out.clear();
    WordConverter::shared(c.direction, false, c.region).convert(utf32(c.source), out);
    EXPECT_EQ(utf8Of(out), c.formsOnly) << c.source;
    // Made the same way each time, shared or not.
    WordOptions options;
    options.direction = c.direction;
    options.region = c.region;
    options.regionWords = true;
    out.clear();
    WordConverter(options).convert(utf32(c.source), out);
    EXPECT_EQ(utf8Of(out), c.expected) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Gold, WithRegionWords, ::testing::Values(
    RegionWordsGold{Direction::JTF, Region::Taiwan, "软件的鼠标和打印机", "軟體的滑鼠和印表機", "軟件的鼠標和打印機"},
    // Inside a longer word of the dictionary too, and the region's forms still on them.
    RegionWordsGold{Direction::JTF, Region::Taiwan, "软件开发，信息和网络", "軟體開發，資訊和網路", "軟件開發，信息和網絡"},
    RegionWordsGold{Direction::JTF, Region::Taiwan, "视频和硬盘里面", "影片和硬碟裡面", "視頻和硬盤裡面"},
    RegionWordsGold{Direction::JTF, Region::HongKong, "甲胄与软件", "甲胄與軟件", "甲冑與軟件"},
    RegionWordsGold{Direction::FTJ, Region::Taiwan, "軟體的滑鼠和印表機", "软件的鼠标和打印机", "软体的滑鼠和印表机"},
    RegionWordsGold{Direction::FTJ, Region::Taiwan, "資訊和網路，伺服器的記憶體", "信息和网络，服务器的内存",
                    "资讯和网路，伺服器的记忆体"},
    // Hong Kong's phrases read back to the same simplified words as its characters do.
    RegionWordsGold{Direction::FTJ, Region::HongKong, "甲胄與軟件", "甲胄与软件", "甲胄与软件"}));

TEST(WordConversion, RegionWordsNeedARegion) {
    std::u32string with, without;
    WordConverter::shared(Direction::JTF, false, Region::Standard, true).convert(utf32("软件的鼠标"), with);
    WordConverter::shared(Direction::JTF, false).convert(utf32("软件的鼠标"), without);
    EXPECT_EQ(utf8Of(with), utf8Of(without));
}

TEST(WordConversion, AnnotatesEachChangedCharacter) {
    EXPECT_EQ(convert(Direction::JTF, "头发a", true), "头(頭) 发(髮) a");
    EXPECT_EQ(convert(Direction::JTF, "重新制作", true), "重新制(製) 作");
}

TEST(WordConversion, UsersWordsWinOverTheDictionary) {
    WordOptions options;
    options.userWords = {{U"头发", U"头髮"}};
    const WordConverter converter(options);
    std::u32string out;
    converter.convert(U"头发长", out);
    EXPECT_EQ(utf8Of(out), "头髮長");
}

TEST(WordConversion, ReportsCharactersNoWordDecided) {
    std::string text;
    WordStream stream(WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                      TextEncoding::Utf8);
    stream.onUncertain([&](const WordStream::Place& p) { text += uncertainText("f", p); });
    std::string out;
    stream.convert("头发\n发", true, out);
    EXPECT_EQ(out, "頭髮\n發");
    EXPECT_EQ(text, "f:2:1: 发 -> 發 (also 髮)\n");
}

// A character is named as the text has it, also where the region's forms are read back first
// (Taiwan's 麵 read as 麪), as the web page marks it in the text.
TEST(WordConversion, NamesTheUncertainCharacterAsTheTextHasIt) {
    std::string text;
    WordStream stream(WordConverter::shared(Direction::FTJ, false, Region::Taiwan), TextEncoding::Utf8,
                      TextEncoding::Utf8);
    stream.onUncertain([&](const WordStream::Place& p) { text += uncertainText("f", p); });
    std::string out;
    stream.convert("他說麵", true, out);
    EXPECT_EQ(out, "他说面");
    EXPECT_EQ(text, "f:1:3: 麵 -> 面 (also 麺)\n");
}

}  // namespace
}  // namespace tesmadil::words
