#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "cli/CommandLine.h"
#include "support/Gbk.h"
#include "support/TempDir.h"

extern char** environ;

namespace tesmadil {
namespace {

using test::G;

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ConvertCommand : public test::TempDirTest {
  protected:
    // Runs the converter with `input` on standard input.
    Outcome run(std::vector<std::string> arguments, std::string_view input = "") {
        const auto in = write("stdin", input);
        const auto out = path("stdout"), err = path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        arguments.insert(arguments.begin(), TESMADIL_CONVERT_PATH);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        Outcome outcome;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        outcome.out = read(out);
        outcome.err = read(err);
        return outcome;
    }
};

struct Conversion {
    const char* name;
    friend void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> arguments;
    std::string input, output;
};

class ConvertCommandConverts : public ConvertCommand,
                               public ::testing::WithParamInterface<Conversion> {};

TEST_P(ConvertCommandConverts, StandardInputToStandardOutput) {
    const auto outcome = run(GetParam().arguments, GetParam().input);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(gbk::toUtf8(outcome.out), gbk::toUtf8(GetParam().output));
    EXPECT_EQ(outcome.out, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommandConverts,
    ::testing::Values(
        Conversion{"DefaultIsTraditional", {}, G("简体中文\r\n"), G("簡體中文\r\n")},
        Conversion{"Annotated", {"--annotate"}, G("简体中文"), G("简(簡) 体(體) 中文")},
        Conversion{
            "AnnotatedDuplicates", {"-a", "--to=traditional"}, G("干部"), G("干(乾) (幹) 部")},
        Conversion{"Simplified", {"--to", "simplified"}, G("乾隆"), G("干隆")},
        Conversion{"StraddleUntouched", {"-t", "traditional"}, G("八俊"), G("八俊")},
        Conversion{"BytesThatDoNotDecodeStay",
                   {"-"},
                   std::string("\x80\xFF\x00z\xB9", 5),
                   std::string("\x80\xFF\x00z\xB9", 5)},
        Conversion{"Empty", {}, "", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConvertCommand, ReadsFileAndReplacesOutputFile) {
    const auto input = write("in.txt", G("国家"));
    const auto output = write("out.txt", "old and longer content");
    const auto outcome = run({input.string(), "-o", output.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(read(output), G("國家"));
}

TEST_F(ConvertCommand, OutputMayBeTheInputFile) {
    const auto file = write("same.txt", G("万"));
    EXPECT_EQ(run({file.string(), "--output=" + file.string()}).status, 0);
    EXPECT_EQ(read(file), G("萬"));
}

struct Failure {
    const char* name;
    friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> arguments;  // "@" stands for the test's folder
    int status;
    std::string message;  // expected inside standard error
};

class ConvertCommandFails : public ConvertCommand, public ::testing::WithParamInterface<Failure> {};

TEST_P(ConvertCommandFails, WithMessageAndStatus) {
    const auto expand = [&](std::string text) {
        if (auto at = text.find('@'); at != std::string::npos)
            text.replace(at, 1, dir_.string());
        return text;
    };
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments)
        arguments.push_back(expand(argument));
    const auto outcome = run(arguments, "x");
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_NE(outcome.err.find(expand(GetParam().message)), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommandFails,
    ::testing::Values(Failure{"MissingInput",
                              {"@/none.txt"},
                              1,
                              "Cannot open file \"@/none.txt\". No such file or directory"},
                      Failure{"DirectoryInput", {"@"}, 1, "Cannot open file \"@\". Is a directory"},
                      Failure{
                          "OutputFolderMissing",
                          {"-o", "@/missing/out.txt"},
                          1,
                          "Cannot create file \"@/missing/out.txt\". No such file or directory"},
                      Failure{"UnknownOption", {"--fast"}, 2, "unknown option '--fast'"},
                      Failure{"BadDirection", {"--to", "klingon"}, 2, "--to takes"},
                      Failure{"MissingValue", {"-o"}, 2, "-o needs a value"},
                      Failure{"TwoInputs", {"a", "b"}, 2, "only one input file"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConvertCommand, HelpAndVersion) {
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tesmadil-convert"), std::string::npos);
    const auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tesmadil-convert 1.03\n");
}

}  // namespace
}  // namespace tesmadil
