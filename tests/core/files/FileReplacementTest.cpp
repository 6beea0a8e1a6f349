// What saving and reading files promise on every platform: on Linux and on Windows alike.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/files/DurableSteps.h"
#include "core/Errors.h"
#include "core/files/FileBytes.h"
#include "core/encoding/GbkCodec.h"
#include "core/files/NativeFile.h"
#include "support/TempDir.h"

namespace tesmadil {
namespace {

namespace fs = std::filesystem;

class FileReplacementTest : public test::TempDirTest {
  protected:
    // A file name as the user would type it (UTF-8), in the test's folder.
    fs::path named(const std::string& utf8) const { return dir_ / pathFromArgument(utf8); }
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
};

// Names beyond ASCII arrive whole: the file is made, read back, replaced and named in messages.
TEST_F(FileReplacementTest, NamesBeyondAsciiWorkThroughout) {
    for (const std::string name : {"国家.txt", "繁體 字.txt", "😀.txt"}) {
        const fs::path file = named(name);
        replaceFileBytes(file, "first");
        replaceFileBytes(file, "second, longer");
        EXPECT_EQ(readFileBytes(file), "second, longer") << name;
        installFileBytes(file, "installed");
        EXPECT_EQ(readFileBytes(file), "installed") << name;
        EXPECT_EQ(argumentFromPath(file.filename()), name);
    }
    EXPECT_EQ(entryCount(), 3u) << "no temporary file is left";

    const std::string missing = "没有.txt";
    try {
        readFileBytes(named(missing));
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "Cannot open file");
        EXPECT_EQ(error.path(), argumentFromPath(named(missing)));
        EXPECT_FALSE(error.reason().empty());
        // The window's message names the file in GB18030.
        EXPECT_NE(std::string(error.what()).find(gbk::gb18030FromUtf8(missing)), std::string::npos);
    }
}

std::vector<std::pair<DurableStep, fs::path>> steps;
void record(DurableStep step, const fs::path& path) {
#if defined(_WIN32)
    // Windows' final names of files start with \\?\, which the library's comparisons do not
    // take apart.
    std::wstring name = path.native();
    if (name.rfind(L"\\\\?\\", 0) == 0) name.erase(0, 4);
    steps.emplace_back(step, fs::path(name));
#else
    steps.emplace_back(step, path);
#endif
}

// The order that makes a save last through a crash: the new bytes on the disk before a name
// points at them, and then the folder that holds the name (on Linux: Windows keeps its folders
// itself). A file written over in place has its whole size reserved before a byte of it is.
TEST_F(FileReplacementTest, SavesReachTheDiskBeforeTheNamePointsAtThem) {
    watchDurableSteps(record);
    const fs::path file = named("国家.txt");
    for (const bool existed : {false, true}) {
        steps.clear();
        replaceFileBytes(file, existed ? "second" : "first");
#if defined(_WIN32)
        ASSERT_EQ(steps.size(), 2u) << "existed " << existed;
#else
        ASSERT_EQ(steps.size(), 3u) << "existed " << existed;
        EXPECT_EQ(steps[2].first, DurableStep::FolderFlushed);
        EXPECT_TRUE(fs::equivalent(steps[2].second, dir_));
#endif
        EXPECT_EQ(steps[0].first, DurableStep::FileFlushed);
        EXPECT_NE(steps[0].second.filename(), file.filename()) << "the temporary file, flushed";
        EXPECT_TRUE(fs::equivalent(steps[0].second.parent_path(), dir_));
        EXPECT_EQ(steps[1].first, DurableStep::Renamed);
        EXPECT_TRUE(fs::equivalent(steps[1].second, file));
    }

    fs::create_hard_link(file, path("other name.txt"));
    steps.clear();
    replaceFileBytes(file, "third, in place");
    watchDurableSteps(nullptr);
#if defined(_WIN32)
    ASSERT_EQ(steps.size(), 2u);
#else
    // On Linux the old text is kept beside it, on the disk, before a byte is written over.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].first, DurableStep::CopyKept);
    EXPECT_EQ(steps[1].second, dir_ / ".国家.txt.tesmadil-old");
    steps.erase(steps.begin() + 1);
    EXPECT_FALSE(fs::exists(dir_ / ".国家.txt.tesmadil-old")) << "the copy goes once done";
#endif
    EXPECT_EQ(steps[0].first, DurableStep::SpaceReserved);
    EXPECT_EQ(steps[1].first, DurableStep::FileFlushed);
    for (const auto& [step, where] : steps) EXPECT_TRUE(fs::equivalent(where, file));
    EXPECT_EQ(read(path("other name.txt")), "third, in place");
}

// A file with a second name is written over in place, so both names see the new text.
TEST_F(FileReplacementTest, ReplaceKeepsTheFilesOtherNames) {
    const auto original = write("linked.txt", "old text, longer than the new");
    fs::create_hard_link(original, path("other name.txt"));
    replaceFileBytes(original, "new");
    EXPECT_EQ(read(path("other name.txt")), "new");
    replaceFileBytes(original, "newer and much longer than anything before");
    EXPECT_EQ(read(path("other name.txt")), "newer and much longer than anything before");
    EXPECT_EQ(entryCount(), 2u);
}

// Until commit() the old file stays as it was, whichever way it would be replaced; a
// replacement given up leaves no temporary file and no new file behind.
TEST_F(FileReplacementTest, UncommittedReplacementChangesNothing) {
    const auto alone = write("alone.txt", "old alone");
    const auto linked = write("linked.txt", "old linked");
    fs::create_hard_link(linked, path("second.txt"));
    for (const fs::path& target : {alone, linked, path("new.txt")}) {
        FileReplacement replacement(target);
        replacement.write("never committed");
    }
    EXPECT_EQ(read(alone), "old alone");
    EXPECT_EQ(read(linked), "old linked");
    EXPECT_FALSE(fs::exists(path("new.txt")));
    EXPECT_EQ(entryCount(), 3u);
}

// Another program reading the file while it is saved sees the old text or the new one, never
// a part of either. (It pauses between reads: before Windows 10 a file cannot be renamed over
// while it is open, and the save waits for a moment when it is not.)
TEST_F(FileReplacementTest, ReadersNeverSeeAPart) {
    const std::string before(100000, 'a'), after(60000, 'b');
    const auto file = write("shared.txt", before);
    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (int i = 0; i < 100; ++i)
            replaceFileBytes(file, i % 2 == 0 ? after : before);
        done = true;
    });
    int partial = 0, reads = 0;
    while (!done) {
        try {
            const std::string seen = readFileBytes(file);
            if (seen != before && seen != after) ++partial;
            ++reads;
        } catch (const FileError&) {
            ++partial;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    saver.join();
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
}

TEST_F(FileReplacementTest, FoldersAreRefused) {
    fs::create_directory(path("sub"));
    EXPECT_THROW(replaceFileBytes(path("sub"), "x"), FileError);
    EXPECT_THROW(readFileBytes(path("sub")), FileError);
    EXPECT_TRUE(fs::is_directory(path("sub")));
    try {
        replaceFileBytes(path("missing") / "out.txt", "x");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "Cannot create file");
    }
}

// The scratch file keeps what is written and gives it back from its start.
TEST_F(FileReplacementTest, ScratchFileReadsBackWhatWasWritten) {
    NativeFile scratch = NativeFile::openScratch();
    ASSERT_TRUE(scratch.isOpen());
    const std::string bytes("\r\n\0\xFF text", 9);
    ASSERT_TRUE(writeAll(scratch.get(), bytes));
    ASSERT_TRUE(seekTo(scratch.get(), 0));
    char buffer[32];
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(readSome(scratch.get(), buffer, 32))),
              bytes);
    EXPECT_EQ(readSome(scratch.get(), buffer, 32), 0);
    FileKind kind{};
    ASSERT_TRUE(fileKind(scratch.get(), kind));
    EXPECT_EQ(kind, FileKind::Seekable);
}

}  // namespace
}  // namespace tesmadil
