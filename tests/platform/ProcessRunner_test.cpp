// Real processes through the runner: how each way of ending is told, the signal handling the child starts with,
// and a cancel that ends the whole process group at once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ProcessRunner.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

namespace {

TEST(RunProcess, EveryWayOfEndingIsToldApart)
{
    struct Case
    {
        const char* what;
        std::vector<wxString> argv;
        ProcessEnd end;
        int code;
        const char* told;
    };
    const Case cases[] = {
        {"success", {"/bin/sh", "-c", "exit 0"}, ProcessEnd::Exited, 0, ""},
        {"exit status", {"/bin/sh", "-c", "exit 3"}, ProcessEnd::Exited, 3, "ended with exit status 3"},
        {"signal", {"/bin/sh", "-c", "kill -SEGV $$"}, ProcessEnd::Signalled, 11,
         "stopped with signal 11 (Segmentation fault)"},
        {"killed", {"/bin/sh", "-c", "kill -KILL $$"}, ProcessEnd::Signalled, 9, "stopped with signal 9 (Killed)"},
        {"missing program", {"/nonexistent/plug-in"}, ProcessEnd::NotStarted, 0,
         "could not be started (No such file or directory)"},
        {"no program", {}, ProcessEnd::NotStarted, 0, "could not be started (no program named)"},
    };
    for (const Case& c : cases)
    {
        const ProcessOutcome outcome = RunProcess(c.argv);
        EXPECT_EQ(outcome.end, c.end) << c.what;
        EXPECT_EQ(outcome.code, c.code) << c.what;
        EXPECT_EQ(DescribeProcessEnd(outcome), c.told) << c.what;
    }
}

TEST(RunProcess, TheChildStartsWithTheSignalsAFreshProgramHas)
{
    TempFolder temp;
    struct sigaction before {};
    ::sigaction(SIGXFSZ, nullptr, &before);
    IgnoreFileSizeLimitSignal();
    const wxString out = temp.File("ignored");
    const ProcessOutcome outcome =
        RunProcess({"/bin/sh", "-c", "grep SigIgn /proc/$$/status > \"$0\"", out});
    ::sigaction(SIGXFSZ, &before, nullptr);
    ASSERT_TRUE(outcome.Succeeded()) << DescribeProcessEnd(outcome);
    const std::string line = ReadFileBytes(out);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

TEST(RunProcess, ACancelEndsTheProgramAndWhatItStartedWithinASecond)
{
    TempFolder temp;
    const wxString pids = temp.File("pids");
    using Clock = std::chrono::steady_clock;
    Clock::time_point cancelledAt{};
    int polls = 0;
    // A script that waits on a child of its own, and ignores the polite request itself.
    const ProcessOutcome outcome = RunProcess(
        {"/bin/sh", "-c", "trap '' TERM; sleep 30 & echo $$ $! > \"$0\"; wait", pids}, [&] {
            ++polls;
            if (ReadFileBytes(pids).empty())
                return true;
            cancelledAt = Clock::now();
            return false;
        });
    const double seconds = std::chrono::duration<double>(Clock::now() - cancelledAt).count();
    EXPECT_EQ(outcome.end, ProcessEnd::Cancelled);
    EXPECT_EQ(DescribeProcessEnd(outcome), "was cancelled");
    EXPECT_GE(polls, 1);
    EXPECT_LT(seconds, 1.0);
    std::istringstream numbers(ReadFileBytes(pids));
    long shell = 0, sleeper = 0;
    numbers >> shell >> sleeper;
    ASSERT_GT(shell, 0);
    ASSERT_GT(sleeper, 0);
    // Gone, or a zombie waiting for whoever adopted it: nothing runs any more once the kill has landed.
    const auto running = [](long pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(status, stat);
        const size_t paren = stat.rfind(')');
        return paren != std::string::npos && stat.substr(paren + 2, 1) != "Z" && stat.substr(paren + 2, 1) != "X";
    };
    const auto settled = Clock::now() + std::chrono::milliseconds(500);
    while ((running(shell) || running(sleeper)) && Clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(running(shell));
    EXPECT_FALSE(running(sleeper));
}

}  // namespace
