// The rules of files that the windows and the web page share: the encoding a save writes, a
// GBK file's stray bytes seen on opening, the name a converted file is offered under, and the
// captions of the loaded table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/files/ConvertedFileName.h"
#include "core/files/TextFile.h"
#include "core/form/DictionaryCaptions.h"

namespace tesmadil {
namespace {

struct SaveCase {
    TextEncoding chosen;
    std::optional<bool> mark;
    std::optional<FileEncoding> opened;
    FileEncoding saved;
};

class SavedFileEncodingTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavedFileEncodingTest, MarkAndLineBreaksFollowTheOpenedFile) {
    const SaveCase& c = GetParam();
    EXPECT_EQ(savedFileEncoding(c.chosen, c.mark, c.opened), c.saved);
}

using E = TextEncoding;
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedFileEncodingTest,
    ::testing::Values(
        // A typed text: a mark only in UTF-16, CR LF.
        SaveCase{E::Utf8, std::nullopt, std::nullopt, {E::Utf8, false, false}},
        SaveCase{E::Utf16Le, std::nullopt, std::nullopt, {E::Utf16Le, true, false}},
        SaveCase{E::Utf16Be, false, std::nullopt, {E::Utf16Be, true, false}},
        // The file's mark in its own encoding, not in another.
        SaveCase{E::Utf8, std::nullopt, FileEncoding{E::Utf8, true, false}, {E::Utf8, true, false}},
        SaveCase{E::Gb18030, std::nullopt, FileEncoding{E::Gb18030, true, false}, {E::Gb18030, true, false}},
        SaveCase{E::Gb18030, std::nullopt, FileEncoding{E::Utf8, true, false}, {E::Gb18030, false, false}},
        // The window's UTF-8 types say whether there is a mark.
        SaveCase{E::Utf8, false, FileEncoding{E::Utf8, true, false}, {E::Utf8, false, false}},
        SaveCase{E::Utf8, true, std::nullopt, {E::Utf8, true, false}},
        // LF alone, as the file had it, in any encoding but GBK.
        SaveCase{E::Big5, std::nullopt, FileEncoding{E::Utf8, false, true}, {E::Big5, false, true}},
        SaveCase{E::Gbk, std::nullopt, FileEncoding{E::Utf8, false, true}, {E::Gbk, false, false}},
        SaveCase{E::Utf16Le, std::nullopt, FileEncoding{E::Utf16Le, true, true}, {E::Utf16Le, true, true}}));

TEST(OpenedTextTest, StrayBytesOfAGbkFileAreSeen) {
    // 国家 in GBK, then with a byte that starts no GBK character.
    EXPECT_FALSE(readTextFile("\xB9\xFA\xBC\xD2\xB5\xC4\xCE\xC4\xBC\xFE\r\n").strayBytes);
    const OpenedText stray = readTextFile("\xB9\xFA\xBC\xD2\xFF\xB5\xC4\xCE\xC4\xBC\xFE\xB9\xFA\xBC\xD2\r\n");
    EXPECT_EQ(stray.encoding.encoding, TextEncoding::Gbk);
    EXPECT_TRUE(stray.strayBytes);
    EXPECT_FALSE(readTextFile("plain text, UTF-8 or GBK alike\n").strayBytes);
}

TEST(ConvertedFileNameTest, TheDirectionGoesBeforeTheLastExtension) {
    const struct {
        const char* name;
        bool toTraditional;
        const char* named;
    } cases[] = {
        {"notes.txt", true, "notes-繁体.txt"},
        {"notes.txt", false, "notes-简体.txt"},
        {"archive.tar.gz", true, "archive.tar-繁体.gz"},
        {"README", true, "README-繁体"},
        {".profile", false, "-简体.profile"},
        {"名单.", true, "名单-繁体."},
        {"", true, "转换结果.txt"},
        {"", false, "转换结果.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(convertedFileName(c.name, c.toTraditional), c.named) << c.name;
}

TEST(DictionaryCaptionsTest, TheTableIsCountedByItsSimplifiedList) {
    const DictionaryCaptions captions = dictionaryCaptions(2553, 2552);
    EXPECT_EQ(captions.size, "本字典可以识别2553（繁简体）的汉字。");
    EXPECT_EQ(captions.simplified, "汉字简体库：共2553条");
    EXPECT_EQ(captions.traditional, "汉字繁体库：共2552条");
    EXPECT_EQ(captions.status, "繁简汉字库：共2553条");
}

}  // namespace
}  // namespace tesmadil
