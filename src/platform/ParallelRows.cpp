#include "platform/ParallelRows.h"

#include <sched.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace {
std::atomic<int> g_threadCount{0};
}

std::function<void(int worker)> g_beforeWorkerStart;

void SetParallelThreadCount(int threads)
{
    g_threadCount = std::max(0, threads);
}

int UsableCoreCount()
{
    // A process confined to some cores (taskset, a container's CPU set) gets only those.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int ParallelThreadCount()
{
    const int chosen = g_threadCount.load();
    if (chosen > 0)
        return chosen;
    return UsableCoreCount();
}

void ParallelForEach(int count, const std::function<void(int)>& task)
{
    if (count <= 0)
        return;
    const int threads = std::min(ParallelThreadCount(), count);
    if (threads == 1)
    {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }

    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&] {
        for (int i = next++; i < count; i = next++)
        {
            try
            {
                task(i);
            }
            catch (...)
            {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
                next = count;  // stop handing out work
            }
        }
    };
    std::vector<std::thread> pool;
    try
    {
        pool.reserve(static_cast<size_t>(threads - 1));
        for (int t = 1; t < threads; ++t)
        {
            if (g_beforeWorkerStart)
                g_beforeWorkerStart(t);
            pool.emplace_back(worker);
        }
    }
    catch (...)
    {
        // A thread the system would not start is the caller's error, as a task's is. The workers already running
        // stop after their current task and are joined first: left joinable, they would end the program, and
        // they work on this frame's variables.
        next = count;
        for (std::thread& thread : pool)
            thread.join();
        throw;
    }
    worker();
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void ParallelBlocks(int blocks, long long pixels, const std::function<void(int)>& task)
{
    if (pixels > 0 && pixels < kSerialPixels)
    {
        for (int block = 0; block < blocks; ++block)
            task(block);
        return;
    }
    ParallelForEach(blocks, task);
}
