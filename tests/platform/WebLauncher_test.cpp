// The desktop's opener as the program runs it: what the user is told when it cannot open a page or folder, and
// that the program never waits for it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/WebLauncher.h"
#include "support/HeldChild.h"
#include "support/TestSupport.h"

namespace {

// Each test points g_desktopOpener at a command line of its own. The fixture keeps the value it
// found and puts it back in TearDown, so no test's opener is still set when the next test runs.
class DesktopOpener : public ::testing::Test
{
protected:
    void TearDown() override { g_desktopOpener = saved; }
    // This is initialised when the fixture is constructed, before the test body changes the
    // global, so it holds the value from before any change.
    const std::vector<wxString> saved = g_desktopOpener;
};

TEST_F(DesktopOpener, AnOpenerThatFailsIsToldWithItsTargetAndItsOwnWords)
{
    // Openers that are there but cannot be run: installing the package would change nothing.
    TempFolder folder;
    // The file has the opener's name but mode 0644. It is there and cannot be executed, so
    // starting it fails with permission denied, and installing a package would not help.
    const wxString notExecutable = folder.File("xdg-open");
    WriteFileBytes(notExecutable, "#!/bin/sh\nexit 0\n");
    ::chmod(notExecutable.utf8_str(), 0644);
    const wxString noInterpreter = folder.File("opener");
    // This file is executable, but its first line names an interpreter that does not exist.
    // Starting it fails with "No such file or directory" even though the file is there, and the
    // expected message says which of the two is missing.
    WriteFileBytes(noInterpreter, "#!/nonexistent/sh -e\nexit 0\n");
    ::chmod(noInterpreter.utf8_str(), 0755);
    struct Case
    {
        const char* what;
        std::vector<wxString> opener;
        std::vector<wxString> told;  // empty: opened
        // Every case but the missing opener checks that the message leaves out this install hint.
        // An empty string turns the check off.
        const char* notTold = "xdg-utils";
    };
    // The target is added after the opener's own words. In "opened" it becomes $1 after the
    // "opener" $0. In "no handler" it becomes $0 and is echoed back with its space intact, so the
    // opener's stderr must appear in the message. An empty opener gives only the bare "could not
    // be opened".
    const Case cases[] = {
        {"opened", {"/bin/sh", "-c", "exit 0", "opener"}, {}},
        {"no handler", {"/bin/sh", "-c", "echo \"xdg-open: no method available for opening '$0'\" >&2; exit 3"},
         {"\"/home/u/My Sets/Alps\" could not be opened: sh ended with exit status 3.",
          "no method available for opening '/home/u/My Sets/Alps'"}},
        {"no opener installed", {"/nonexistent/xdg-open"},
         {"\"/home/u/My Sets/Alps\" could not be opened: xdg-open could not be started (No such file or directory).",
          "xdg-utils"},
         ""},
        {"not executable", {notExecutable},
         {"\"/home/u/My Sets/Alps\" could not be opened: xdg-open could not be started (Permission denied)."}},
        {"its interpreter gone", {noInterpreter},
         {"\"/home/u/My Sets/Alps\" could not be opened: opener could not be started (No such file or directory: it "
          "is there, but the interpreter its first line names, /nonexistent/sh, is not)."}},
        {"none at all", {}, {"\"/home/u/My Sets/Alps\" could not be opened"}},
    };
    // OpenWithDesktopAndWait returns an empty string on success and a message on failure.
    for (const Case& c : cases)
    {
        g_desktopOpener = c.opener;
        const wxString message = OpenWithDesktopAndWait("/home/u/My Sets/Alps");
        if (c.told.empty())
        {
            EXPECT_EQ(message, "") << c.what;
        }
        // Failures are checked only by the parts they must contain, so the wording around those
        // parts can change without breaking the test.
        for (const wxString& part : c.told)
            EXPECT_NE(message.Find(part), wxNOT_FOUND) << c.what << ": " << message;
        // An empty notTold is its own terminating zero, so this skips the check.
        if (*c.notTold)
        {
            EXPECT_EQ(message.Find(c.notTold), wxNOT_FOUND) << c.what << ": " << message;
        }
    }
}

// The opener runs on beside the program: it is told started while it still runs, and its failure arrives later, on
// its own thread.
TEST_F(DesktopOpener, OpeningReturnsAtOnceTellsTheStartAndTheFailureArrivesLater)
{
    const HeldChild opener;
    // The held child's script runs first and keeps the shell alive until Release. Only then does
    // the shell write to stderr and exit with status 4.
    g_desktopOpener = {"/bin/sh", "-c", opener.Script() + "; echo 'gio: Operation not supported' >&2; exit 4"};
    std::mutex guard;
    std::condition_variable arrived;
    // endedBeforeStart records whether ended ran while started was still false.
    bool started = false, endedBeforeStart = false;
    wxString told;
    OpenerWatch watch;
    // Both callbacks take the mutex because they run on the opener's own thread while the test
    // reads the same variables.
    watch.started = [&] {
        std::lock_guard<std::mutex> lock(guard);
        started = true;
        arrived.notify_one();
    };
    watch.ended = [&](const std::optional<OpenFailure>& failure) {
        std::lock_guard<std::mutex> lock(guard);
        endedBeforeStart = !started;
        told = failure ? DescribeOpenFailure(*failure) : wxString("opened");
        arrived.notify_one();
    };
    // The call must return while the held child still runs, which the next line checks.
    StartDesktopOpener("https://example.org/page", watch);
    EXPECT_FALSE(opener.Ended()) << "the call waited for the opener";
    {
        std::unique_lock<std::mutex> lock(guard);
        // Waits at most 10 seconds for started. The predicate also covers wakeups that come before
        // the flag is set.
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return started; }));
        // Nothing may arrive in told while the child is still held.
        EXPECT_TRUE(told.empty()) << "told ended before it ended";
    }
    EXPECT_FALSE(opener.Ended());
    // Releasing the child lets the script go on to exit 4, which produces the failure that ended
    // receives.
    opener.Release();
    std::unique_lock<std::mutex> lock(guard);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !told.empty(); }));
    EXPECT_FALSE(endedBeforeStart);
    // The failure text carries the quoted target and the opener's own stderr.
    EXPECT_NE(told.Find("\"https://example.org/page\" could not be opened"), wxNOT_FOUND) << told;
    EXPECT_NE(told.Find("Operation not supported"), wxNOT_FOUND) << told;
}

// An opener that cannot be started is never told started: its failure is the only answer.
TEST_F(DesktopOpener, AnOpenerThatCannotStartIsNeverToldStarted)
{
    // This path does not exist, so the opener fails at start and RunDesktopOpener reports it
    // through notStarted.
    g_desktopOpener = {"/nonexistent/xdg-open"};
    bool started = false;
    const std::optional<OpenFailure> failure = RunDesktopOpener("/home/u", [&] { started = true; });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->notStarted);
    EXPECT_FALSE(started);
}

}  // namespace
