/*
 * Checks the character dictionary shipped with the program: its size, fixed entries at known
 * indexes, that each entry is one double-byte code differing from its partner, and that the
 * embedded Jdic and Fdic lists are exactly those entries joined by CRLF. It also checks that
 * CharDictionary throws ListIndexError past either list.
 */
#include <gtest/gtest.h>

#include "core/engine/CharDictionary.h"
#include "core/Errors.h"
#include "data/EmbeddedResources.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

using test::G;
using test::shippedDictionary;

TEST(ShippedDictionary, HasTheTableShape) {
    const auto& dictionary = shippedDictionary();
    ASSERT_EQ(dictionary.size(), 2553u);
    ASSERT_EQ(dictionary.traditional().size(), 2553u);
    EXPECT_EQ(dictionary.simplifiedAt(0), G("万"));
    EXPECT_EQ(dictionary.traditionalAt(0), G("萬"));
    EXPECT_EQ(dictionary.simplifiedAt(259), G("呵"));
    EXPECT_EQ(dictionary.traditionalAt(259), G("嗬"));
    // Indexes 2541 and 2542 hold the same simplified character, so repeated entries stay in the
    // list and are not merged.
    EXPECT_EQ(dictionary.simplifiedAt(2541), G("尝"));
    EXPECT_EQ(dictionary.simplifiedAt(2542), G("尝"));
    EXPECT_EQ(dictionary.simplifiedAt(2552), G("拼"));
    EXPECT_EQ(dictionary.traditionalAt(2552), G("拚"));
    EXPECT_EQ(dictionary.simplifiedAt(1808), G("鉅"));
    EXPECT_EQ(dictionary.traditionalAt(1808), G("钜"));
}

TEST(ShippedDictionary, EveryLineIsOneDoubleByteCharacterPairedWithAnother) {
    const auto& dictionary = shippedDictionary();
    for (std::size_t i = 0; i < dictionary.size(); ++i) {
        for (const std::string* item :
             {&dictionary.simplified()[i], &dictionary.traditional()[i]}) {
            ASSERT_EQ(item->size(), 2u) << "entry " << i;
            const auto lead = static_cast<unsigned char>((*item)[0]);
            const auto trail = static_cast<unsigned char>((*item)[1]);
            // Lead bytes must fall in 0x81–0xFD, which excludes 0xFE.
            EXPECT_TRUE(lead >= 0x81 && lead <= 0xFD) << "entry " << i;
            EXPECT_TRUE(trail >= 0x40 && trail <= 0xFE) << "entry " << i;
        }
        // No entry maps a character to itself.
        EXPECT_NE(dictionary.simplified()[i], dictionary.traditional()[i]) << "entry " << i;
    }
}

TEST(ShippedDictionary, ListsAreCrLfJoinedWithoutFinalBreak) {
    for (const char* name : {"Jdic", "Fdic"}) {
        const std::string_view bytes = embeddedResources().load(name, "txt");
        const auto& items = std::string_view(name) == "Jdic" ? shippedDictionary().simplified()
                                                             : shippedDictionary().traditional();
        std::string joined;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) joined += "\r\n";
            joined += items[i];
        }
        // 2553 entries of 2 bytes plus 2552 CRLF breaks of 2 bytes give 5106 + 5104 = 10210 bytes,
        // with no break after the last entry.
        EXPECT_EQ(bytes.size(), 10210u) << name;
        EXPECT_EQ(joined, bytes) << name;
    }
}

TEST(CharDictionary, IndexPastEitherListFails) {
    // size() reports 2, the simplified list's count, although the traditional list has one entry,
    // so only traditionalAt(1) fails.
    const CharDictionary dictionary({"a", "b"}, {"A"});
    EXPECT_EQ(dictionary.size(), 2u);
    EXPECT_EQ(dictionary.traditionalAt(0), "A");
    EXPECT_THROW(dictionary.traditionalAt(1), ListIndexError);
    EXPECT_THROW(dictionary.simplifiedAt(-1), ListIndexError);
    try {
        dictionary.simplifiedAt(2);
    } catch (const ListIndexError& error) {
        // The message carries the index that was asked for.
        EXPECT_STREQ(error.what(), "List index out of bounds (2)");
    }
}

}  // namespace
}  // namespace tesmadil
