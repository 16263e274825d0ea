#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ParallelRows.h"
#include "support/RefusedWorkers.h"

namespace {

class ThreadCount
{
public:
    explicit ThreadCount(int threads) { SetParallelThreadCount(threads); }
    ~ThreadCount() { SetParallelThreadCount(0); }
};

TEST(ParallelRows, VisitsEveryRowExactlyOnce)
{
    ThreadCount threads(5);
    // Unknown width, a small image done on this thread, a large one spread over the workers.
    for (int width : {0, 16, 4096})
        for (int height : {0, 1, 7, 8, 9, 333})
        {
            std::vector<std::atomic<int>> visits(static_cast<size_t>(height));
            ParallelRows(
                height,
                [&](int first, int end) {
                    for (int y = first; y < end; ++y)
                        ++visits[static_cast<size_t>(y)];
                },
                width);
            for (int y = 0; y < height; ++y)
                EXPECT_EQ(visits[static_cast<size_t>(y)].load(), 1)
                    << width << " x " << height << " row " << y;
        }
}

// Starting workers for a thumbnail-sized image costs more than its pixels; a thousand of them cost seconds.
TEST(ParallelRows, ASmallImageStartsNoThreads)
{
    ThreadCount threads(8);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    ParallelRows(
        64,
        [&](int, int) {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
            // Long enough that started workers would take blocks of their own.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        64);
    EXPECT_EQ(elsewhere.load(), 0);
}

// A float sum depends on the order of its terms; the reduction must not depend on how many threads ran it.
TEST(ParallelRows, ReductionIsIdenticalForAnyThreadCount)
{
    auto sum = [] {
        return ParallelRowsReduce(
            1001, 0.0f,
            [](int first, int end) {
                float s = 0.0f;
                for (int y = first; y < end; ++y)
                    s += 1.0f / static_cast<float>(y + 1) + 1e7f * static_cast<float>(y % 3 == 0);
                return s;
            },
            [](float a, float b) { return a + b; });
    };
    float reference = 0;
    {
        ThreadCount threads(1);
        reference = sum();
    }
    for (int n : {2, 3, 8, 13})
    {
        ThreadCount threads(n);
        EXPECT_EQ(sum(), reference) << n << " threads";
    }
}

TEST(ParallelRows, ATaskFailureReachesTheCaller)
{
    ThreadCount threads(4);
    EXPECT_THROW(ParallelForEach(100, [](int i) {
                     if (i == 37)
                         throw std::runtime_error("row failed");
                 }),
                 std::runtime_error);
}

// A worker the system will not start, the first or one after others are running, is the caller's error: the
// workers that did start are joined before it arrives (left joinable, they would end the program) and run no task
// afterwards.
TEST(ParallelRows, AWorkerThatCannotStartIsAnErrorForTheCaller)
{
    ThreadCount threads(6);
    for (int refused : {1, 2, 5})
    {
        SCOPED_TRACE(refused);
        std::atomic<int> ran{0};
        {
            const RefusedWorkers system(refused);
            EXPECT_THROW(ParallelForEach(10000,
                                         [&](int) {
                                             ++ran;
                                             std::this_thread::sleep_for(std::chrono::microseconds(200));
                                         }),
                         std::system_error);
        }
        const int atReturn = ran.load();
        EXPECT_LT(atReturn, 10000) << "the loop went on without its workers";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ran.load(), atReturn) << "a worker still ran tasks after the caller had its error";
    }
    // Threads are had again: the loop is whole.
    std::atomic<int> ran{0};
    ParallelForEach(1000, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), 1000);
}

}  // namespace
