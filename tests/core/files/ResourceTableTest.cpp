/*
 * Checks that a ResourceTable matches name and type regardless of case, that a missing resource
 * throws ResourceNotFoundError naming it, and that the embedded table holds both lists.
 */
#include "core/files/ResourceTable.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "data/EmbeddedResources.h"

namespace tesmadil {
namespace {

TEST(ResourceTable, NameAndTypeIgnoreCase) {
    const Resource resources[] = {{"Jdic", "txt", "J"}, {"Fdic", "txt", "F"}};
    const ResourceTable table(resources);
    EXPECT_EQ(table.load("JDIC", "TXT"), "J");
    EXPECT_EQ(table.load("fdic", "Txt"), "F");
    // find reports a miss as a false result where load throws; here the name matches but the type
    // does not.
    EXPECT_FALSE(table.find("Jdic", "bmp"));
}

TEST(ResourceTable, MissingResourceNamesIt) {
    const ResourceTable table({});
    try {
        table.load("Jdic", "txt");
        FAIL();
    } catch (const ResourceNotFoundError& error) {
        EXPECT_STREQ(error.what(), "Resource Jdic not found");
    }
}

TEST(EmbeddedResources, HoldBothListsWhole) {
    EXPECT_EQ(embeddedResources().load("Jdic", "txt").size(), 10210u);
    EXPECT_EQ(embeddedResources().load("Fdic", "txt").size(), 10210u);
}

}  // namespace
}  // namespace tesmadil
