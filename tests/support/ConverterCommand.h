/*
 * Starts the converter at TESMADIL_CONVERT_PATH as a child process from a fixture that inherits
 * the TempDirTest folder, so SetUp must have run before run() is called. Each call overwrites the
 * folder's stdin, stdout and stderr files. After the child ends, both outputs are read back into
 * an Outcome with its exit status.
 */
#pragma once

// The converter started as a program, its standard streams in files of the test's folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace tesmadil::test {

// status stays -1 when the spawn itself fails.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class ConverterCommandTest : public TempDirTest {
  protected:
    // Runs the converter with `input` on standard input; `settings`: NAME=VALUE added to its
    // environment.
    Outcome run(std::vector<std::string> arguments, std::string_view input = "",
                std::vector<std::string> settings = {}) {
        const auto in = write("stdin", input);
        const auto out = path("stdout"), err = path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These opens happen in the child only, and O_TRUNC clears a previous run's output.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // argv[0] is also the program posix_spawn runs, without a PATH search.
        arguments.insert(arguments.begin(), TESMADIL_CONVERT_PATH);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        // The test's own environment is passed on, with settings appended after it, so a setting
        // is added alongside an inherited entry of the same name rather than replacing it.
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        for (auto& setting : settings) envp.push_back(setting.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        Outcome outcome;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child ended by a signal gets 128 plus the signal number, so SIGKILL (9) gives 137.
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The files are read only after waitpid, when the child's writes are complete.
        outcome.out = read(out);
        outcome.err = read(err);
        return outcome;
    }
};

}  // namespace tesmadil::test
