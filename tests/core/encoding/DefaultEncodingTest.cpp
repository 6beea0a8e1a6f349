// The encoding each front end reads bytes in when none is named: the one its users were told.
#include "core/encoding/DefaultEncoding.h"

#include <gtest/gtest.h>

#include "core/encoding/EncodingNames.h"

namespace tesmadil {
namespace {

struct Default {
    BytesCaller caller;
    std::optional<TextEncoding> encoding;
    const char* name;
    friend void PrintTo(const Default& d, std::ostream* os) { *os << static_cast<int>(d.caller); }
};

class DefaultEncodings : public testing::TestWithParam<Default> {};

TEST_P(DefaultEncodings, AreEachFrontEndsOwnAndNamedAsItsUsersNameThem) {
    const Default& d = GetParam();
    EXPECT_EQ(defaultEncoding(d.caller), d.encoding);
    EXPECT_EQ(defaultEncodingName(d.caller), d.name);
    // The name stands for the same encoding wherever a name is read.
    const NamedEncoding named = lookupEncodingName(defaultEncodingName(d.caller));
    if (d.encoding) {
        EXPECT_EQ(named.kind, NamedEncoding::Text);
        EXPECT_EQ(named.encoding, *d.encoding);
    } else {
        EXPECT_EQ(named.kind, NamedEncoding::Automatic);
    }
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, DefaultEncodings,
                         testing::Values(Default{BytesCaller::Converter, std::nullopt, "auto"},
                                         Default{BytesCaller::Library, TextEncoding::Utf8, "utf-8"},
                                         Default{BytesCaller::Python, TextEncoding::Gbk, "gbk"},
                                         Default{BytesCaller::WebAssembly, TextEncoding::Utf8, "utf-8"}));

}  // namespace
}  // namespace tesmadil
