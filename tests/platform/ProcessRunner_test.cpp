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
#include "support/HeldChild.h"
#include "support/TestSupport.h"

namespace {

// Each case runs a real process and checks three things: the kind of ending, its code, and the
// sentence DescribeProcessEnd makes. A shell that sends itself a signal with `$$` is reported as
// Signalled with the signal's number as the code, not as an exit status. A program that never ran
// is NotStarted with code 0, and the reason appears in parentheses.
TEST(RunProcess, EveryWayOfEndingIsToldApart)
{
    // `told` is empty for success, so a clean exit adds nothing to a message.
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

// The parent ignores SIGXFSZ before the run, and an ignored signal carries across exec. The child
// shell writes its own SigIgn line, so the runner must put the signal back to its default in the
// child. Restoring `before` keeps the change from leaking into later tests.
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
    // Skips "SigIgn:" and reads the hex mask, where signal n is bit n-1.
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

// The script ignores TERM and waits on a background sleep. Both processes must stop within a
// second of the cancel, and that only happens if the whole group is ended at once.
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
            // Returning true keeps waiting until the script has written its two pids. The first
            // poll after that records the time and returns false, which asks for the cancel.
            if (ReadFileBytes(pids).empty())
                return true;
            cancelledAt = Clock::now();
            return false;
        });
    // Measured from that poll; if no poll ever asked to cancel, `cancelledAt` stays at the epoch
    // and the check fails.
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
    // The kill gets up to 500 ms to land before the assertions.
    const auto settled = Clock::now() + std::chrono::milliseconds(500);
    while ((running(shell) || running(sleeper)) && Clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(running(shell));
    EXPECT_FALSE(running(sleeper));
}

// The cases show blank lines dropped, both kinds of line end and edge whitespace removed, escape
// sequences and control bytes stripped, and long lines cut. Bytes that are not UTF-8 are read as
// Latin-1. With eight lines in, "3" to "8" are kept.
TEST(ErrorTail, KeepsTheLastLinesThatSaySomething)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string tail;
    };
    const std::string longLine(300, 'x');
    const Case cases[] = {
        {"nothing", "", ""},
        {"blank lines and line ends of both kinds", "\n  \r\nfirst\r\n\n\tsecond  \n\n", "first\nsecond"},
        {"more lines than kept", "1\n2\n3\n4\n5\n6\n7\n8\n", "3\n4\n5\n6\n7\n8"},
        {"a terminal's colours", "\x1b[1;31merror:\x1b[0m no input\x07\n", "error: no input"},
        {"a long line", longLine, std::string(kErrorTailLineChars, 'x')},
        {"no UTF-8", "caf\xe9 cr\xe8me\n", "caf\xc3\xa9 cr\xc3\xa8me"},
        {"UTF-8", "K\xc3\xa4se\n", "K\xc3\xa4se"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorTail(c.bytes).utf8_string(), c.tail) << c.what;
}

TEST(RunProcess, KeepsTheEndOfWhatTheProgramSaidOnItsStandardError)
{
    // Far more than a pipe holds: the program must never wait for the runner to read.
    const wxString chatter = "head -c 200000 /dev/zero | tr '\\0' x >&2; i=0; while [ $i -lt 8 ]; do echo \"line $i\" >&2; "
                             "i=$((i+1)); done";
    for (bool withWaiter : {false, true})
    {
        // An empty waiter and one that always waits must both drain the pipe while the child runs.
        ProcessWaiter waiter;
        if (withWaiter)
            waiter = [] { return true; };
        const ProcessOutcome said = RunProcess({"/bin/sh", "-c", chatter + "; echo 'out: no such file' >&2; exit 2"},
                                               waiter);
        EXPECT_EQ(said.end, ProcessEnd::Exited);
        EXPECT_EQ(said.code, 2);
        EXPECT_TRUE(said.errorTail.EndsWith("line 7\nout: no such file")) << said.errorTail;
        EXPECT_EQ(said.errorTail.Freq('\n'), kErrorTailLines - 1);
    }
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "echo quiet"}).errorTail, "");
}

// The background child inherits the shell's standard error and keeps it open after the shell
// exits. The run must end on the shell's exit, not on end-of-file, so the child is checked as
// still alive before being released.
TEST(RunProcess, DoesNotWaitForWhatTheProgramLeftHoldingItsStandardError)
{
    const HeldChild leftBehind;
    const ProcessOutcome outcome =
        RunProcess({"/bin/sh", "-c", "echo leaving >&2; (" + leftBehind.Script() + ") & exit 1"});
    EXPECT_FALSE(leftBehind.Ended()) << "the run waited for what the program left running";
    leftBehind.Release();
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.errorTail, "leaving");
}

}  // namespace
