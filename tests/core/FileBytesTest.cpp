/*
 * Tests reading, writing and replacing whole files in a temporary folder. Replacing must keep the
 * old file's mode and leave no temporary file behind. When it fails, it must throw FileError with
 * the old content untouched. The failing write runs in a forked child so its file size limit stays
 * there.
 */
#include "core/FileBytes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/Errors.h"
#include "support/TempDir.h"

namespace tesmadil {
namespace {

class FileBytes : public test::TempDirTest {
  protected:
    // Counts entries in the folder, to find a temporary file left behind.
    std::size_t entryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }
};

TEST_F(FileBytes, ReadGivesEveryByte) {
    // Built with its length, 6, so the NUL byte does not end the string.
    const std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(readFileBytes(write("f.bin", bytes)), bytes);
    EXPECT_EQ(readFileBytes(write("empty.bin", "")), "");
}

TEST_F(FileBytes, WriteTruncatesAnExistingFile) {
    const auto file = write("f.txt", "a much longer old content");
    writeFileBytes(file, "new");
    EXPECT_EQ(read(file), "new");
}

TEST_F(FileBytes, ReplaceWritesNewFileAndReplacesOldOneKeepingItsMode) {
    replaceFileBytes(path("new.txt"), "one");
    EXPECT_EQ(read(path("new.txt")), "one");

    const auto old = write("old.txt", "old content");
    ::chmod(old.c_str(), 0640);
    // Replaced with nothing, the file must be empty yet keep mode 0640, and the folder must hold
    // only new.txt and old.txt.
    replaceFileBytes(old, "");
    EXPECT_EQ(read(old), "");
    struct stat info {};
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entryCount(), 2u) << "no temporary file is left behind";
}

TEST_F(FileBytes, ReplaceIntoMissingFolderFailsWithCreateMessage) {
    const auto target = path("missing") / "out.txt";
    try {
        replaceFileBytes(target, "x");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + target.string() + "\". No such file or directory");
    }
}

TEST_F(FileBytes, ReplaceOverDirectoryFails) {
    std::filesystem::create_directory(path("sub"));
    EXPECT_THROW(replaceFileBytes(path("sub"), "x"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(path("sub")));
}

// A write that the system cuts short (here a file size limit, as a full disk would) must not
// cost the file its old content.
TEST_F(FileBytes, FailedReplaceLeavesOldFileIntact) {
    const std::string old(3000, 'o');
    const auto target = write("keep.txt", old);
    // Forked so the size limit and the ignored signal affect only the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past the limit the system would send SIGXFSZ, which ends the process; with the signal
        // ignored, the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1024 bytes, far below the 100000 written next.
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            replaceFileBytes(target, std::string(100000, 'n'));
        } catch (const FileError& error) {
            ::_exit(std::string(error.what()) == "Stream write error" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure reported, 2: wrong message";
    EXPECT_EQ(read(target), old);
    EXPECT_EQ(entryCount(), 1u) << "the temporary file is removed";
}

}  // namespace
}  // namespace tesmadil
