#include "core/files/FileBytes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "support/ChildProcess.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

namespace tesmadil {
namespace {

namespace fs = std::filesystem;

class FileBytes : public test::TempDirTest {
  protected:
    std::size_t entryCount(const fs::path& folder) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    std::size_t entryCount() const { return entryCount(dir_); }

    static struct stat statOf(const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
        return info;
    }

    // Runs the body in a child process under a file size limit, with SIGXFSZ at its default (a
    // write past the limit would end the process silently); the child reports how it went.
    static std::string underSizeLimit(rlim_t bytes, const std::function<std::string()>& body) {
        return test::inChildProcess([&] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return body();
        });
    }
};

TEST_F(FileBytes, ReadGivesEveryByte) {
    const std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(readFileBytes(write("f.bin", bytes)), bytes);
    EXPECT_EQ(readFileBytes(write("empty.bin", "")), "");
    EXPECT_EQ(readFileBytes(write("cut.bin", "abcdef"), 4), "abcd");
}

// A pipe would block the reader until someone writes to it; it is refused at once.
TEST_F(FileBytes, ReadRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (const fs::path& file : {path("pipe"), fs::path("/dev/null")}) {
        try {
            readFileBytes(file);
            ADD_FAILURE() << file;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot open file \"" + file.string() + "\". Not a regular file");
        }
    }
    EXPECT_THROW(readFileBytes(dir_), FileError);
}

TEST_F(FileBytes, InstallReplacesWholeAndLeavesNoTemporary) {
    const auto file = write("Jdic.txt", std::string(20000, 'x'));
    installFileBytes(file, "new");
    EXPECT_EQ(read(file), "new");
    installFileBytes(path("fresh.txt"), "");
    EXPECT_EQ(read(path("fresh.txt")), "");
    EXPECT_EQ(entryCount(), 2u);
}

// Another copy of the program reading the file while it is installed sees the old file or the
// new one, never a part.
TEST_F(FileBytes, InstallNeverShowsAReaderAPart) {
    const std::string whole(10210, 'j');
    const auto file = write("Jdic.txt", whole);
    std::atomic<bool> done{false};
    std::thread installer([&] {
        for (int i = 0; i < 300; ++i)
            installFileBytes(file, whole);
        done = true;
    });
    int partial = 0, reads = 0;
    while (!done) {
        try {
            if (readFileBytes(file) != whole) ++partial;
            ++reads;
        } catch (const FileError&) {
            ++partial;
        }
    }
    installer.join();
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
}

TEST_F(FileBytes, ReplaceWritesNewFileAndReplacesOldOneKeepingItsMode) {
    replaceFileBytes(path("new.txt"), "one");
    EXPECT_EQ(read(path("new.txt")), "one");

    const auto old = write("old.txt", "old content");
    ::chmod(old.c_str(), 0640);
    replaceFileBytes(old, "");
    EXPECT_EQ(read(old), "");
    EXPECT_EQ(statOf(old).st_mode & 07777, 0640u);
    EXPECT_EQ(entryCount(), 2u) << "no temporary file is left behind";
}

// What a file is stays as it was: its other names, its inode and owner, where a link points.
TEST_F(FileBytes, ReplaceKeepsWhatTheFileIs) {
    const auto original = write("linked.txt", "old text, longer than the new");
    ASSERT_EQ(::link(original.c_str(), path("other-name.txt").c_str()), 0);
    const ino_t inode = statOf(original).st_ino;
    replaceFileBytes(original, "new");
    EXPECT_EQ(read(path("other-name.txt")), "new") << "the hard link stays";
    EXPECT_EQ(statOf(original).st_ino, inode);
    EXPECT_EQ(statOf(original).st_nlink, 2u);

    const auto target = write("target.txt", "old");
    fs::create_symlink("target.txt", path("link.txt"));
    replaceFileBytes(path("link.txt"), "through the link");
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(read(target), "through the link");

    fs::create_symlink("sub/created.txt", path("dangling.txt"));
    fs::create_directory(path("sub"));
    replaceFileBytes(path("dangling.txt"), "made");
    EXPECT_TRUE(fs::is_symlink(path("dangling.txt")));
    EXPECT_EQ(read(path("sub/created.txt")), "made");

    // A name as long as a name may be: the temporary beside it has a short name of its own.
    const std::string longName(255, 'n');
    replaceFileBytes(path(longName), "long");
    replaceFileBytes(path(longName), "longer");
    EXPECT_EQ(read(path(longName)), "longer");
    EXPECT_EQ(entryCount(path("sub")), 1u);
}

// A regular file under /dev (a tmpfs such as /dev/shm) is a file like any other.
TEST_F(FileBytes, ReplaceOfARegularFileUnderDevIsWhole) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    const fs::path file = "/dev/shm/" + dir_.filename().string();
    std::ofstream(file) << "a much longer old text";
    replaceFileBytes(file, "short");
    EXPECT_EQ(read(file), "short");
    fs::remove(file);
}

TEST_F(FileBytes, ReplaceWritesDevicesAndPipesDirectly) {
    replaceFileBytes("/dev/null", "into the void");
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));

    // A pipe is written to when something reads from it, and refused at once when nothing
    // does, never waited on.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    try {
        replaceFileBytes(path("pipe"), "nobody reads");
        FAIL() << "a pipe with no reader taken";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "Cannot write file");
        EXPECT_EQ(error.reason(), "No program is reading from the pipe");
    }
    const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    replaceFileBytes(path("pipe"), "through the pipe");
    char received[64] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 16);
    ::close(reader);
    EXPECT_EQ(std::string(received), "through the pipe");
    EXPECT_TRUE(S_ISFIFO(statOf(path("pipe")).st_mode));
}

// Saves that creating or truncating the file would allow, as an ordinary user: a writable
// file in a folder the user may not write, and someone else's writable file in a shared
// folder with the sticky bit.
TEST_F(FileBytes, ReplaceSucceedsWhereWritingTheFileWould) {
    const auto locked = path("locked");
    fs::create_directory(locked);
    const auto own = write("locked/own.txt", "old text");
    ::chown(own.c_str(), test::ordinaryUid(), static_cast<gid_t>(-1));
    ::chmod(dir_.c_str(), 0755);
    ::chown(locked.c_str(), test::ordinaryUid(), static_cast<gid_t>(-1));
    ::chmod(locked.c_str(), 0555);

    const auto shared = path("shared");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const auto others = write("shared/others.txt", "someone else's");
    ::chmod(others.c_str(), 0666);
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user for the sticky folder";

    // A file written over keeps a copy of its old text meanwhile: in a locked folder, in the
    // user's state folder.
    const auto state = path("state");
    fs::create_directory(state);
    ::chown(state.c_str(), test::ordinaryUid(), static_cast<gid_t>(-1));
    EXPECT_EQ(test::asOrdinaryUser([&]() -> std::string {
                  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
                  replaceFileBytes(own, "saved in a locked folder");
                  replaceFileBytes(others, "saved over another's file");
                  return "";
              }),
              "");
    EXPECT_EQ(read(own), "saved in a locked folder");
    EXPECT_EQ(read(others), "saved over another's file");
    EXPECT_EQ(statOf(others).st_uid, 0u) << "the owner stays";
    ::chmod(locked.c_str(), 0755);
}

// A file the user may not write is one that cannot be written, not one that cannot be made.
TEST_F(FileBytes, ReplaceOfAFileTheUserMayNotWriteSaysSo) {
    const auto file = write("read-only.txt", "old");
    ::chmod(dir_.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(test::asOrdinaryUser([&]() -> std::string {
                  try {
                      replaceFileBytes(file, "new");
                  } catch (const FileError& error) {
                      return error.what() == "Cannot write file \"" + file.string() + "\". Permission denied"
                                 ? ""
                                 : error.what();
                  }
                  return "written";
              }),
              "");
    EXPECT_EQ(read(file), "old");
}

TEST_F(FileBytes, ReplaceAsRootKeepsAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const auto file = write("users.txt", "old");
    ::chown(file.c_str(), test::kOrdinaryUid, test::kOrdinaryGid);
    ::chmod(file.c_str(), 0604);
    const ino_t inode = statOf(file).st_ino;
    replaceFileBytes(file, "new, and longer than before");
    EXPECT_EQ(read(file), "new, and longer than before");
    EXPECT_EQ(statOf(file).st_uid, test::kOrdinaryUid);
    EXPECT_EQ(statOf(file).st_gid, test::kOrdinaryGid);
    EXPECT_EQ(statOf(file).st_mode & 07777, 0604u);
    EXPECT_EQ(statOf(file).st_ino, inode);
}

// Under a GB18030 locale the system's reasons come in GB18030: the window's messages read them
// right, not as UTF-8. The locale is made for the test (LOCPATH), as few systems have it.
TEST_F(FileBytes, SystemReasonsReadRightUnderAGb18030Locale) {
    const std::string made = "localedef -i zh_CN -f GB18030 '" + path("zh_CN.GB18030").string() +
                             "' >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) GTEST_SKIP() << "localedef cannot make zh_CN.GB18030";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("LOCPATH", dir_.c_str(), 1);
        if (!std::setlocale(LC_ALL, "zh_CN.GB18030")) ::_exit(2);
        if (std::string(std::strerror(ENOENT)) == "No such file or directory") ::_exit(3);  // no translations
        ::_exit(fileErrorText("Cannot open file", "/x", ENOENT) ==
                        "Cannot open file \"/x\". " + gbk::gb18030FromUtf8("没有那个文件或目录")
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no Chinese system messages (libc-l10n)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the reason is read in the locale's encoding";
}

TEST_F(FileBytes, ReplaceIntoMissingFolderFailsWithCreateMessage) {
    const auto target = path("missing") / "out.txt";
    try {
        replaceFileBytes(target, "x");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + target.string() + "\". No such file or directory");
        EXPECT_EQ(error.operation(), "Cannot create file");
        EXPECT_EQ(error.path(), target.string());
        EXPECT_EQ(error.reason(), "No such file or directory");
    }
}

TEST_F(FileBytes, ReplaceOverDirectoryFails) {
    fs::create_directory(path("sub"));
    EXPECT_THROW(replaceFileBytes(path("sub"), "x"), FileError);
    EXPECT_TRUE(fs::is_directory(path("sub")));
}

// A write that cannot fit (here a file size limit, as a full disk would be) must not cost the
// file its old content, whichever way it is replaced, and is reported, not a silent end.
TEST_F(FileBytes, FailedReplaceLeavesOldFileIntact) {
    const std::string old(3000, 'o');
    const auto alone = write("keep.txt", old);
    const auto linked = write("linked.txt", old);
    ASSERT_EQ(::link(linked.c_str(), path("second-name.txt").c_str()), 0);
    for (const fs::path& target : {alone, linked, path("new.txt")}) {
        EXPECT_EQ(underSizeLimit(1024,
                                 [&]() -> std::string {
                                     try {
                                         replaceFileBytes(target, std::string(100000, 'n'));
                                     } catch (const FileError& error) {
                                         const std::string kept =
                                             target == path("new.txt") ? "" : "; the old file is kept";
                                         if (std::string(error.what()) !=
                                             "Cannot write file \"" + target.string() + "\". File too large" + kept)
                                             return error.what();
                                         return error.reason() == "File too large"
                                                    ? ""
                                                    : "reason: " + error.reason();
                                     }
                                     return "no failure reported";
                                 }),
                  "")
            << target;
    }
    EXPECT_EQ(read(alone), old);
    EXPECT_EQ(read(linked), old);
    EXPECT_FALSE(fs::exists(path("new.txt")));
    EXPECT_EQ(entryCount(), 3u) << "no temporary file is left";
}

// What another program writes into the file while it is being saved is not lost unseen: the
// save is refused and the file left as that program left it, a change of the same length
// included, whether the file is renamed over or written over in place.
TEST_F(FileBytes, ReplaceRefusesAFileChangedMeanwhile) {
    struct Change {
        const char* name;
        std::string text;  // what the other program leaves
        bool append;
    };
    for (const bool linked : {false, true}) {
        for (const Change& change : {Change{"same length", "OLD TEXT", false},
                                     Change{"a line appended", "\nappended", true}}) {
            SCOPED_TRACE(std::string(change.name) + (linked ? ", linked" : ", alone"));
            const auto file = write("changed.txt", "old text");
            if (linked) fs::create_hard_link(file, path("second.txt"));
            // Written long ago: the system's clock moves in steps of milliseconds, and a change
            // within the step of the last one leaves no other trace in a file of the same size.
            fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * 365));
            std::string expected = change.append ? "old text" + change.text : change.text;
            {
                FileReplacement replacement(file);
                replacement.write("the new text");
                // Another program, which knows nothing of the save, in the same second.
                std::ofstream(file, change.append ? std::ios::binary | std::ios::app
                                                  : std::ios::binary | std::ios::in)
                    << change.text;
                try {
                    replacement.commit();
                    ADD_FAILURE() << "the change was written over";
                } catch (const FileError& error) {
                    EXPECT_NE(std::string(error.what()).find("Another program changed it while it "
                                                             "was being converted"),
                              std::string::npos)
                        << error.what();
                }
            }
            EXPECT_EQ(read(file), expected);
            EXPECT_EQ(entryCount(), linked ? 2u : 1u) << "a temporary file or a copy is left";
            fs::remove(path("second.txt"));
        }
    }
}

// A copy of the old text that a write-over cut off left beside the file is not lost to a new
// write-over: the save is refused with where the copy is and how to put it back. Nobody else's
// file there is taken for it.
TEST_F(FileBytes, ReplaceRefusesWhileACopyOfTheOldTextIsLeft) {
    const auto file = write("linked.txt", "half written");
    fs::create_hard_link(file, path("second.txt"));
    const auto copy = write(".linked.txt.tesmadil-old", "the old text");
    try {
        replaceFileBytes(file, "new");
        ADD_FAILURE() << "the file was written over";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(),
                  "A copy of its text from before a write-over that was cut off is kept in \"" +
                      copy.string() + "\"; if the file is damaged, put the copy back with cat \"" +
                      copy.string() + "\" > \"" + file.string() +
                      "\" (which keeps the file's other names), then remove \"" + copy.string() +
                      "\"; else just remove it");
    }
    EXPECT_EQ(read(file), "half written");
    EXPECT_EQ(read(copy), "the old text");
    fs::remove(copy);
    replaceFileBytes(file, "new");
    EXPECT_EQ(read(path("second.txt")), "new");
    EXPECT_EQ(entryCount(), 2u) << "the copy of a write-over that finished is gone";
}

}  // namespace
}  // namespace tesmadil
