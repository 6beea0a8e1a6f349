// Conversion by words on real parallel text: Debian's Chinese manual pages in zh_CN and zh_TW
// (whose zh_TW side OpenCC's Taiwan configuration made) and Debian's program translations (both
// sides written by translators): fewer variant errors than the table's rule, and no more than
// measured when it was written. The bounds sit just above the figures of docs/words.md, so that
// a worse cut or dictionary fails here.
#include <gtest/gtest.h>

#include "core/words/UncertainText.h"
#include "core/words/WordConverter.h"
#include "lib/include/tesmadil/tesmadil.h"
#include "support/VariantErrors.h"

namespace tesmadil::test {
namespace {

enum class Text { ManualPages, Translations };

struct Bound {
    Text text;
    Direction direction;
    words::Region region;
    double mostPerThousand;
};

const std::vector<ManualPair>& pairsOf(Text text) {
    static const auto pages = manualPairs();
    static const auto translations = translationPairs();
    return text == Text::ManualPages ? pages : translations;
}

class WordQuality : public ::testing::TestWithParam<Bound> {};

TEST_P(WordQuality, BeatsTheTableAndHoldsItsFigure) {
    const bool pages = GetParam().text == Text::ManualPages;
    const auto& pairs = pairsOf(GetParam().text);
    ASSERT_GT(pairs.size(), pages ? 100u : 15u)
        << (pages ? "install manpages-zh (scripts/install-deps.sh)"
                  : "no program translations in both /usr/share/locale/zh_CN and zh_TW");
    const bool toTraditional = GetParam().direction == Direction::JTF;
    const auto& converter = words::WordConverter::shared(GetParam().direction, false, GetParam().region);
    VariantErrors byWords, byTable;
    for (const auto& pair : pairs) {
        const std::u32string& source = toTraditional ? pair.simplified : pair.traditional;
        const std::u32string& reference = toTraditional ? pair.traditional : pair.simplified;
        std::u32string converted;
        converter.convert(source, converted);
        byWords.add(variantErrors(source, converted, reference));
        const std::string utf8 = words::utf8Of(source);
        const auto table = decodeText(toTraditional ? tesmadil::toTraditional(utf8) : tesmadil::toSimplified(utf8),
                                      TextEncoding::Utf8);
        ASSERT_TRUE(table);
        byTable.add(variantErrors(source, *table, reference));
    }
    RecordProperty("words", std::to_string(byWords.perThousand()));
    EXPECT_GT(byWords.han, pages ? 500000u : 15000u);
    // Against the translations both err alike on Taiwan's forms of characters (為 for 爲), which
    // weigh more there beside the words that part them.
    EXPECT_LT(byWords.perThousand(), byTable.perThousand() * (pages ? 0.8 : 0.9));
    EXPECT_LE(byWords.perThousand(), GetParam().mostPerThousand)
        << byWords.errors << " errors in " << byWords.han << " Han characters";
}

INSTANTIATE_TEST_SUITE_P(ManualPages, WordQuality,
                         ::testing::Values(Bound{Text::ManualPages, Direction::JTF, words::Region::Standard, 11.7},
                                           Bound{Text::ManualPages, Direction::FTJ, words::Region::Standard, 0.04},
                                           Bound{Text::ManualPages, Direction::JTF, words::Region::Taiwan, 0.65},
                                           Bound{Text::ManualPages, Direction::FTJ, words::Region::Taiwan, 0.1}));

INSTANTIATE_TEST_SUITE_P(ProgramTranslations, WordQuality,
                         ::testing::Values(Bound{Text::Translations, Direction::JTF, words::Region::Standard, 8.8},
                                           Bound{Text::Translations, Direction::FTJ, words::Region::Standard, 0.0},
                                           Bound{Text::Translations, Direction::JTF, words::Region::Taiwan, 0.9},
                                           Bound{Text::Translations, Direction::FTJ, words::Region::Taiwan, 0.06}));

}  // namespace
}  // namespace tesmadil::test
