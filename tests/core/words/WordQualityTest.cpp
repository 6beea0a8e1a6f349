// Conversion by words on real parallel text (Debian's Chinese manual pages in zh_CN and zh_TW):
// fewer variant errors than the table's rule, and no more than measured when it was written.
// The bounds sit just above the figures of docs/words.md, so that a worse cut or dictionary
// fails here.
#include <gtest/gtest.h>

#include "core/words/UncertainText.h"
#include "core/words/WordConverter.h"
#include "lib/include/tesmadil/tesmadil.h"
#include "support/VariantErrors.h"

namespace tesmadil::test {
namespace {

struct Bound {
    Direction direction;
    words::Region region;
    double mostPerThousand;
};

class WordQuality : public ::testing::TestWithParam<Bound> {};

TEST_P(WordQuality, BeatsTheTableAndHoldsItsFigure) {
    static const auto pairs = manualPairs();
    ASSERT_GT(pairs.size(), 100u) << "install manpages-zh (scripts/install-deps.sh)";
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
    EXPECT_GT(byWords.han, 500000u);
    EXPECT_LT(byWords.perThousand(), byTable.perThousand() * 0.8);
    EXPECT_LE(byWords.perThousand(), GetParam().mostPerThousand)
        << byWords.errors << " errors in " << byWords.han << " Han characters";
}

INSTANTIATE_TEST_SUITE_P(ManualPages, WordQuality,
                         ::testing::Values(Bound{Direction::JTF, words::Region::Standard, 11.8},
                                           Bound{Direction::FTJ, words::Region::Standard, 0.05},
                                           Bound{Direction::JTF, words::Region::Taiwan, 0.7},
                                           Bound{Direction::FTJ, words::Region::Taiwan, 0.12}));

}  // namespace
}  // namespace tesmadil::test
