// Long work away from the window's thread: the window's thread keeps the progress going while the work runs, hears
// Cancel, and gets the work's error back instead of losing the program to it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "controls/DelayedProgress.h"

namespace {

// The work waits until the progress has been asked twice: it ends only if the two run side by side.
TEST(OffWindowThread, TheProgressGoesOnWhileTheWorkRunsOnAThreadOfItsOwn)
{
    std::mutex lock;
    std::condition_variable asked;
    int reports = 0;
    std::thread::id workThread;
    std::vector<int> percents;
    const WorkEnd end = RunOffWindowThread(
        [&](WorkWatch& watch) {
            workThread = std::this_thread::get_id();
            WatchProgress progress(watch);
            progress.Progress(40.0);
            std::unique_lock<std::mutex> hold(lock);
            asked.wait(hold, [&] { return reports >= 2; });
        },
        [&](int done, int total) {
            {
                const std::lock_guard<std::mutex> hold(lock);
                ++reports;
                if (total > 0)
                    percents.push_back(done);
            }
            asked.notify_all();
            return true;
        });
    EXPECT_TRUE(end.finished);
    EXPECT_FALSE(end.stopped);
    EXPECT_FALSE(end.error);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_GE(reports, 2);
    // The percentage the work told, once it had told one.
    for (int percent : percents)
        EXPECT_EQ(percent, 40);
}

// Cancel: the work's next report throws, which stops it there; its result is not to be used and nothing is told.
TEST(OffWindowThread, CancelStopsTheWorkAtItsNextReport)
{
    int reportsAfterCancel = 0;
    const WorkEnd end = RunOffWindowThread(
        [&](WorkWatch& watch) {
            WatchProgress progress(watch);
            progress.Begin();
            while (!watch.stop)
                std::this_thread::yield();
            progress.Progress(50.0);
            ++reportsAfterCancel;  // never reached
        },
        [](int, int) { return false; });
    EXPECT_FALSE(end.finished);
    EXPECT_TRUE(end.stopped);
    EXPECT_FALSE(end.error) << TextOfError(end.error);
    EXPECT_EQ(reportsAfterCancel, 0);
}

TEST(OffWindowThread, ErrorsOfTheWorkAndOfTheProgressComeBackWithTheirWords)
{
    const WorkEnd failed = RunOffWindowThread([](WorkWatch&) { throw std::runtime_error("out of paper"); },
                                              [](int, int) { return true; });
    EXPECT_FALSE(failed.finished);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(TextOfError(failed.error), "out of paper");

    const WorkEnd windowFailed = RunOffWindowThread(
        [](WorkWatch& watch) {
            while (!watch.stop)
                std::this_thread::yield();
        },
        [](int, int) -> bool { throw std::runtime_error("no window"); });
    EXPECT_FALSE(windowFailed.finished);
    EXPECT_TRUE(windowFailed.stopped);
    EXPECT_EQ(TextOfError(windowFailed.error), "no window");
}

}  // namespace
