#include "cli/StopReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tesmadil::cli {
namespace {

// What writeStopReport() writes to standard error for a stop by INT.
std::string report() {
    std::fflush(stderr);
    char name[] = "/tmp/tesmadil-stop-report-XXXXXX";
    const int file = ::mkstemp(name);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    writeStopReport(2);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text(4096, '\0');
    text.resize(static_cast<std::size_t>(::pread(file, text.data(), text.size(), 0)));
    ::close(file);
    ::unlink(name);
    return text;
}

void replace(int slot) {
    ASSERT_TRUE(beginCommit());
    endCommit(slot, true);
}

// One run of the report's states, in the order a folder of files goes through them: the
// report keeps its count for the whole process, so the steps share it.
TEST(StopReport, SaysWhatBecameOfEachOutputAtEveryStep) {
    EXPECT_EQ(report(), "");

    int first = registerOutput("a.txt", true);
    EXPECT_EQ(report(), "tesmadil-convert: stopped by INT: \"a.txt\" is left as it was\n");
    replace(first);
    EXPECT_EQ(report(), "tesmadil-convert: stopped by INT: \"a.txt\" was replaced by its conversion\n");
    // Done and let go: a one-file run stopped now still names its file.
    unregisterOutput(first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(report(), "tesmadil-convert: stopped by INT: \"a.txt\" was replaced by its conversion\n");

    int device = registerOutput("/dev/tty", false);
    EXPECT_EQ(report(), "tesmadil-convert: stopped by INT: \"/dev/tty\" got a part of its conversion\n"
                        "tesmadil-convert: stopped by INT: \"a.txt\" was replaced by its conversion\n");
    unregisterOutput(device);

    int second = registerOutput("b.txt", true);
    replace(second);
    unregisterOutput(second);
    EXPECT_EQ(report(), "tesmadil-convert: stopped by INT: 2 files were converted before\n");
}

}  // namespace
}  // namespace tesmadil::cli
