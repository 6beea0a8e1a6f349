// Real Chinese text, cut short and written in every encoding that holds it, with no byte-order
// mark: the encoding found from it is never a wrong one, however short the text.
#include <gtest/gtest.h>

#include "core/encoding/EncodingDetector.h"
#include "support/RealText.h"

namespace tesmadil {
namespace {

// The seed is 1000 plus the length plus the source's index, so each length and source draw their
// own fixed set of samples on every run: for example, length 64 from source 2 gives seed 1066.
TEST(RealTextDetection, NeverWrongAndRightFromSixtyFourCharacters) {
    const auto sources = test::realTextSources();
    // With fewer than three sources found, the test is skipped rather than failed.
    if (sources.size() < 3) GTEST_SKIP() << "needs Debian's manpages-zh and fortunes-zh";
    for (const std::size_t length : {2, 4, 8, 16, 64, 512}) {
        int right = 0, refused = 0, files = 0;
        for (std::size_t s = 0; s < sources.size(); ++s) {
            for (const std::u32string& sample :
                 test::realTextSamples(sources[s], length, 25, 1000 + static_cast<std::uint32_t>(length + s))) {
                for (const TextEncoding encoding : test::kRealTextEncodings) {
                    const auto bytes = test::encodeText(sample, encoding);
                    // An encoding that cannot hold some character of the sample gives no bytes,
                    // and that pair is not counted in `files`.
                    if (!bytes) continue;
                    ++files;
                    std::optional<TextEncoding> found;
                    try {
                        found = detectEncoding(*bytes);
                    } catch (const Error&) {
                        ++refused;
                        continue;
                    }
                    // The result is judged by decoding with the found encoding rather than by
                    // comparing encodings, so an encoding that reads these bytes to the same
                    // characters still counts as right.
                    const bool same = test::decodeText(*bytes, *found) == sample;
                    right += same;
                    EXPECT_TRUE(same) << length << " characters of " << sources[s].name << " in "
                                      << encodingName(encoding) << " taken for "
                                      << encodingName(*found) << ": "
                                      << *test::encodeText(sample, TextEncoding::Utf8);
                }
            }
        }
        // Only from 64 characters on must at least 99% of files be right, and refusals count
        // against it; the products avoid division, so 1000 files need at least 990 right.
        if (length >= 64) EXPECT_GE(right * 100, files * 99) << length << " characters";
        RecordProperty("right_" + std::to_string(length), right);
        RecordProperty("refused_" + std::to_string(length), refused);
    }
}

}  // namespace
}  // namespace tesmadil
