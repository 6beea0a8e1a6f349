// The converter's outputs in a folder that everyone may write to, as two users: one plants
// links and files there, the other converts. Root is needed to be two users.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tesmadil {
namespace {

namespace fs = std::filesystem;

// Two users with no account needed: the one who plants, the one who converts.
constexpr uid_t kPlanter = 65533, kConverter = 65534;

// Becomes `uid` in a child process (its group of the same number).
bool become(uid_t uid) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

struct Outcome {
    int status = -1;
    std::string err;
};

class SharedFolder : public test::TempDirTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to be two users";
        TempDirTest::SetUp();
        ::chmod(dir_.c_str(), 0755);
        shared_ = path("shared");
        fs::create_directory(shared_);
        ::chmod(shared_.c_str(), 01777);
        // The converting user's own folder, with a private file the planted link points at.
        home_ = path("home");
        fs::create_directory(home_);
        ::chown(home_.c_str(), kConverter, kConverter);
        ::chmod(home_.c_str(), 0700);
        victim_ = home_ / "notes.txt";
        write("home/notes.txt", kPrivate);
        own(victim_, kConverter, 0600);
        input_ = write("home/in.txt", "简体中文转换测试\n");
        own(input_, kConverter, 0644);
    }

    static void own(const fs::path& file, uid_t uid, mode_t mode) {
        ::lchown(file.c_str(), uid, uid);
        if (!fs::is_symlink(file)) ::chmod(file.c_str(), mode);
    }

    // A link planted by `uid`.
    static void plantLink(const fs::path& link, const fs::path& to, uid_t uid) {
        fs::create_symlink(to, link);
        ::lchown(link.c_str(), uid, uid);
    }

    // The converter run as `uid` (root: 0).
    Outcome run(uid_t uid, std::vector<std::string> arguments) const {
        const fs::path err = path("stderr");
        arguments.insert(arguments.begin(), TESMADIL_CONVERT_PATH);
        const pid_t child = ::fork();
        if (child == 0) {
            const int to = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::dup2(to, 2);
            ::dup2(to, 1);
            if (uid != 0 && !become(uid)) ::_exit(99);
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(98);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read(err)};
    }

    static constexpr const char* kPrivate = "private notes, not to be converted 简体\n";
    fs::path shared_, home_, victim_, input_;
};

struct Planted {
    const char* name;
    friend void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }
    uid_t runner;  // who converts
    // -o FILE, -D DIR or --in-place FILE, FILE the planted name; "-D link": DIR the planted
    // name
    std::string how;
};

class SharedFolderLinks : public SharedFolder, public ::testing::WithParamInterface<Planted> {};

// A link that another user planted is not followed, whatever kind of output it is, and root
// is held to the same rule (as the kernel's protected_symlinks holds it).
TEST_P(SharedFolderLinks, PlantedByAnotherUserIsNotFollowed) {
    const Planted& c = GetParam();
    const fs::path planted = shared_ / "in.txt";
    if (c.runner == 0) own(victim_, 0, 0600);
    plantLink(planted, victim_, kPlanter);
    std::vector<std::string> arguments = {"-e", "utf-8"};
    if (c.how == "-o") arguments.insert(arguments.end(), {input_.string(), "-o", planted.string()});
    if (c.how == "-D") arguments.insert(arguments.end(), {"-D", shared_.string(), input_.string()});
    if (c.how == "--in-place") arguments.insert(arguments.end(), {"--in-place", planted.string()});
    if (c.how == "-D link") {
        // A link to the user's own folder, named as the output folder: the file of the same
        // name there would be replaced.
        fs::create_directory(path("input"));
        write("input/notes.txt", "简体中文\n");
        fs::remove(planted);
        plantLink(shared_ / "out", home_, kPlanter);
        arguments.insert(arguments.end(), {"-D", (shared_ / "out").string(), path("input/notes.txt").string()});
    }
    const Outcome outcome = run(c.runner, arguments);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("It is a link that another user made in a folder that everyone "
                               "may write to, which is not followed"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(read(victim_), kPrivate) << "the file the link points at was replaced";
    EXPECT_TRUE(fs::is_symlink(c.how == "-D link" ? shared_ / "out" : planted));
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedFolderLinks,
                         ::testing::Values(Planted{"Output", kConverter, "-o"},
                                           Planted{"OutputFolder", kConverter, "-D"},
                                           Planted{"InPlace", kConverter, "--in-place"},
                                           Planted{"OutputFolderAsRoot", 0, "-D"},
                                           Planted{"OutputAsRoot", 0, "-o"},
                                           Planted{"OutputFolderThroughALink", kConverter, "-D link"}),
                         [](const auto& info) { return info.param.name; });

// A link the user made, or the folder's owner made, is followed, there as anywhere.
TEST_F(SharedFolder, OwnLinksAndTheFolderOwnersAreFollowed) {
    for (const uid_t maker : {kConverter, uid_t{0}}) {
        SCOPED_TRACE(maker);
        const fs::path link = shared_ / "mine.txt";
        fs::remove(link);
        plantLink(link, victim_, maker);
        const Outcome outcome = run(kConverter, {input_.string(), "-o", link.string()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(read(victim_), "簡體中文轉換測試\n");
        EXPECT_TRUE(fs::is_symlink(link));
        write("home/notes.txt", kPrivate);
    }
}

// A file another user owns there is not written (protected_regular), unless it is the
// folder's owner's; the user's own file is.
TEST_F(SharedFolder, AnotherUsersFileIsNotWritten) {
    const fs::path theirs = write("shared/theirs.txt", "the planter's\n");
    own(theirs, kPlanter, 0666);
    Outcome outcome = run(kConverter, {input_.string(), "-o", theirs.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("It belongs to another user, in a folder that everyone may write to"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(read(theirs), "the planter's\n");

    const fs::path owners = write("shared/owners.txt", "the folder owner's\n");
    own(owners, 0, 0666);
    outcome = run(kConverter, {input_.string(), "-o", owners.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read(owners), "簡體中文轉換測試\n");

    const fs::path mine = write("shared/mine.txt", "mine\n");
    own(mine, kConverter, 0644);
    outcome = run(kConverter, {input_.string(), "-o", mine.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read(mine), "簡體中文轉換測試\n");
}

// The other user makes and removes the link as fast as can be while the output is opened
// again and again: the save is decided on what it opened, so the private file is never
// written, whichever moment the link stands there.
TEST_F(SharedFolder, ALinkRacedAgainstTheSaveIsNeverFollowed) {
    const fs::path name = shared_ / "out.txt";
    const pid_t planter = ::fork();
    if (planter == 0) {
        if (!become(kPlanter)) ::_exit(99);
        for (;;) {
            ::symlink(victim_.c_str(), name.c_str());
            ::unlink(name.c_str());
        }
    }
    int replaced = 0, saved = 0;
    for (int i = 0; i < 60; ++i) {
        const Outcome outcome = run(kConverter, {"-e", "utf-8", input_.string(), "-o", name.string()});
        if (read(victim_) != kPrivate) {
            ++replaced;
            write("home/notes.txt", kPrivate);
        }
        if (outcome.status == 0 && !fs::is_symlink(name)) {
            ++saved;
            fs::remove(name);  // the user's own file, which the planter cannot remove
        }
    }
    ::kill(planter, SIGKILL);
    ::waitpid(planter, nullptr, 0);
    EXPECT_EQ(replaced, 0) << "the private file was replaced through the link in " << replaced
                           << " of 60 runs";
    std::cout << "saved as a new file in " << saved << " of 60 runs, refused in the others\n";
}

}  // namespace
}  // namespace tesmadil
