// The converter writing a file over in place (one with a second name) while another copy of it
// does the same, or while it is killed: never a mix of two texts, never the old text lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace tesmadil {
namespace {

namespace fs = std::filesystem;

class WriteOver : public test::TempDirTest {
  protected:
    // Starts the converter with these arguments, its messages into `err`.
    pid_t start(std::vector<std::string> arguments, const fs::path& err) const {
        arguments.insert(arguments.begin(), TESMADIL_CONVERT_PATH);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static int finish(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int run(const std::vector<std::string>& arguments) const {
        return finish(start(arguments, path("err")));
    }

    // A text of `lines` lines, with a second name, so that it is written over in place.
    fs::path linkedText(int lines) const {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "简体中文转换测试，国家与人民。" + std::to_string(i) + "\n";
        const fs::path file = write("text.txt", text);
        fs::remove(path("second.txt"));
        fs::create_hard_link(file, path("second.txt"));
        return file;
    }
};

// Two conversions of one file at once: the second waits for the first and converts its result
// (annotated twice), or one is refused and the other's result stands; never some lines
// converted once and the rest twice.
TEST_F(WriteOver, TwoAtOnceNeverMix) {
    const fs::path file = linkedText(20000);
    const std::string original = read(file);
    ASSERT_EQ(run({"-a", "--in-place", file.string()}), 0);
    const std::string once = read(file);
    ASSERT_EQ(run({"-a", "--in-place", file.string()}), 0);
    const std::string twice = read(file);
    int mixed = 0, waited = 0;
    for (int i = 0; i < 30; ++i) {
        write("text.txt", original);
        // Read once (named UTF-8) or twice (found from the text).
        const std::vector<std::string> how =
            i % 2 ? std::vector<std::string>{"-a", "-e", "utf-8", "--in-place"}
                  : std::vector<std::string>{"-a", "--in-place"};
        std::vector<std::string> one = how, other = how;
        one.push_back(file.string());
        other.push_back(path("second.txt").string());
        const pid_t first = start(one, path("err1"));
        const pid_t second = start(other, path("err2"));
        const int a = finish(first), b = finish(second);
        const std::string now = read(file);
        if (now == twice && a == 0 && b == 0) {
            ++waited;
        } else if (!(now == once && (a == 0) != (b == 0))) {
            ++mixed;
            ADD_FAILURE() << "statuses " << a << " and " << b << ", " << read(path("err1"))
                          << read(path("err2"));
        }
    }
    EXPECT_EQ(mixed, 0) << "of 30";
    std::cout << "the second conversion waited for the first in " << waited << " of 30 runs\n";
}

// Killed during a write-over, the old text is there to put back: the file is whole (old or
// new), or a copy of the old text stands beside it, which the next conversion names.
TEST_F(WriteOver, KilledMidwayLeavesTheOldTextToPutBack) {
    const fs::path file = linkedText(400000);  // about 17 MB
    const std::string original = read(file);
    const fs::path copy = path(".text.txt.tesmadil-old");
    int cut = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        write("text.txt", original);
        const auto firstBytes = [&] {
            std::string bytes(64, '\0');
            const int fd = ::open(file.c_str(), O_RDONLY);
            bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::pread(fd, bytes.data(), 64, 0))));
            ::close(fd);
            return bytes;
        };
        const std::string before = firstBytes();
        const pid_t pid = start({"-a", "--in-place", file.string()}, path("err"));
        // The moment the old bytes start to go: the copy made, or the file written.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < until) {
            writing = fs::exists(copy) || firstBytes() != before;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        }
        if (writing) ::usleep(1000 * attempt);
        ::kill(pid, SIGKILL);
        finish(pid);
        const std::string now = read(file);
        if (fs::exists(copy)) {
            ++cut;
            EXPECT_TRUE(read(copy) == original) << "the copy is not the old text";
            const int status = run({"-a", "--in-place", file.string()});
            EXPECT_EQ(status, 1);
            EXPECT_NE(read(path("err")).find("put the copy back with cat \"" + copy.string() + "\" > \"" +
                                             file.string() + "\""),
                      std::string::npos)
                << read(path("err"));
            fs::remove(copy);
        } else if (now != original) {
            EXPECT_TRUE(now.size() > original.size() && now.find("(體)") != std::string::npos &&
                        now.back() == '\n')
                << "cut off with no copy of the old text (" << now.size() << " bytes)";
        }
    }
    std::cout << "cut off during the write-over in " << cut << " of 3 tries\n";
}

// Stopped by a signal, the converter says what became of its output: replaced by its
// conversion, or left as it was, and which one it says is what happened, at any moment.
TEST_F(WriteOver, AStopSaysWhetherTheFileWasReplaced) {
    std::string text;
    for (int i = 0; i < 300000; ++i) text += "简体中文转换测试，国家与人民。\n";
    const fs::path input = write("in.txt", text);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run({"-e", "utf-8", input.string(), "-o", path("converted.txt").string()}), 0);
    // The signals come spread over the time a conversion takes, and a little past it.
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const std::string converted = read(path("converted.txt"));
    const fs::path target = path("out.txt");
    int replaced = 0, left = 0;
    for (int i = 0; i < 12; ++i) {
        const int signal = i % 2 ? SIGINT : SIGTERM;
        write("out.txt", "old output");
        const pid_t pid = start({"-e", "utf-8", input.string(), "-o", target.string()}, path("err"));
        // From the moment its temporary file is there, a little later each time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool begun = false;
        while (!begun && std::chrono::steady_clock::now() < until) {
            for (const auto& entry : fs::directory_iterator(dir_))
                begun = begun || entry.path().filename().string().rfind(".tesmadil-", 0) == 0;
        }
        ::usleep(static_cast<useconds_t>(took.count() * i / 10));
        ::kill(pid, signal);
        const int status = finish(pid);
        const std::string err = read(path("err")), now = read(target);
        const std::string name = signal == SIGINT ? "INT" : "TERM";
        if (status == 0) {
            EXPECT_EQ(now, converted);  // done before the signal came
            continue;
        }
        EXPECT_EQ(status, 128 + signal);
        if (now == converted) {
            ++replaced;
            EXPECT_EQ(err, "tesmadil-convert: stopped by " + name + ": \"" + target.string() +
                               "\" was replaced by its conversion\n");
        } else {
            ++left;
            EXPECT_EQ(now, "old output");
            EXPECT_EQ(err, "tesmadil-convert: stopped by " + name + ": \"" + target.string() +
                               "\" is left as it was\n");
        }
    }
    std::cout << "replaced before the stop in " << replaced << " of 12 tries, left as it was in "
              << left << "\n";
}

// A change of the same length that another program makes to the input between two readings
// is found: the output is not replaced with a text that was never there.
TEST_F(WriteOver, AnInputChangedMeanwhileIsNotConverted) {
    std::string text;
    for (int i = 0; i < 300000; ++i) text += "简体中文转换测试，国家与人民。\n";
    const fs::path input = write("in.txt", text);
    const fs::path target = write("out.txt", "old output");
    int found = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Found from the text, so read once to find its encoding and once to convert it; the
        // output's temporary file is made between the two.
        const pid_t pid = start({input.string(), "-o", target.string()}, path("err"));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool between = false;
        while (!between && std::chrono::steady_clock::now() < until &&
               ::waitpid(pid, nullptr, WNOHANG) == 0) {
            for (const auto& entry : fs::directory_iterator(dir_))
                between = between || entry.path().filename().string().rfind(".tesmadil-", 0) == 0;
        }
        const int fd = ::open(input.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, "繁", 3, 0), 3);  // 简 becomes 繁: the same length
        ::close(fd);
        const int status = finish(pid);
        write("in.txt", text);
        if (!between) continue;  // done before the change
        ++found;
        EXPECT_EQ(status, 1);
        EXPECT_NE(read(path("err")).find("changed \"" + input.string() +
                                         "\" while it was being converted; nothing is replaced"),
                  std::string::npos)
            << read(path("err"));
        EXPECT_EQ(read(target), "old output");
    }
    if (found == 0) GTEST_SKIP() << "every conversion ended before the change";
}

}  // namespace
}  // namespace tesmadil
