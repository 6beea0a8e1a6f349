/*
 * Checks how a list file's bytes become items, first through splitListLines on a table of byte
 * strings and then through loadListFromFile on files written into a temporary folder. CR, LF and
 * CR LF each end an item, a break at the very end adds no empty item, and bytes pass through
 * unchanged. A failed open throws FileError.
 */
#include "core/files/ListLoader.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/Errors.h"
#include "core/files/NativeFile.h"
#include "support/TempDir.h"

namespace tesmadil {
namespace {

// The system's own reasons: a missing file; a folder opened as a file, "Is a directory" on
// both systems.
#ifdef _WIN32
constexpr int kNoSuchFile = 2;
#else
constexpr int kNoSuchFile = ENOENT;
#endif
const int kFolder = kErrorIsDirectory;

using Lines = std::vector<std::string>;

struct Case {
    std::string bytes;
    Lines lines;
    // Prints only the input bytes, so a failing case is named by what was split.
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.bytes);
    }
};

class SplitListLines : public ::testing::TestWithParam<Case> {};

TEST_P(SplitListLines, GivesItemsInOrder) {
    EXPECT_EQ(splitListLines(GetParam().bytes), GetParam().lines);
}

// A NUL byte ends the list: "a\r\nb\0c\r\nd" stops after "b", and "\0a" gives no items at all. LF
// followed by CR is two breaks rather than one pair, so "a\n\rb" keeps an empty item between.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitListLines,
    ::testing::Values(Case{"", {}}, Case{"a", {"a"}}, Case{"a\r\nb", {"a", "b"}},
                      Case{"a\r\nb\r\n", {"a", "b"}}, Case{"a\nb\n", {"a", "b"}},
                      Case{"a\rb\r", {"a", "b"}}, Case{"a\n\rb", {"a", "", "b"}},
                      Case{"a\r\n\r\nb", {"a", "", "b"}}, Case{"\r\n", {""}},
                      Case{"\n\n", {"", ""}}, Case{"a\r\r\nb", {"a", "", "b"}},
                      Case{std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                      Case{std::string("\0a", 2), {}}, Case{" a \r\n\tb", {" a ", "\tb"}},
                      // No re-encoding and no walk: bytes stay as they are.
                      Case{"\xCD\xF2\r\n\xC8\xF2", {"\xCD\xF2", "\xC8\xF2"}}));

class LoadListFromFile : public test::TempDirTest {};

TEST_F(LoadListFromFile, LfOnlyAndFinalBreakGiveTheSameItems) {
    const Lines expected{"\xCD\xF2", "\xD3\xEB"};
    EXPECT_EQ(loadListFromFile(write("crlf.txt", "\xCD\xF2\r\n\xD3\xEB")), expected);
    EXPECT_EQ(loadListFromFile(write("lf.txt", "\xCD\xF2\n\xD3\xEB\n")), expected);
}

TEST_F(LoadListFromFile, MissingFileNamesFullPathAndReason) {
    try {
        loadListFromFile(path("none.txt"));
        FAIL();
    } catch (const FileError& error) {
        // The text is the operation, the full path in quotes, a full stop, then the system's
        // wording for the error code.
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + path("none.txt").string() +
                                                 "\". " + nativeReasonText(kNoSuchFile));
    }
}

TEST_F(LoadListFromFile, DirectoryCannotBeOpened) {
    try {
        loadListFromFile(dir_);
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + dir_.string() + "\". " + nativeReasonText(kFolder));
    }
}

}  // namespace
}  // namespace tesmadil
