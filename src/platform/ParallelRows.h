// Row-parallel loops over images. Work is cut into blocks of rows whose bounds do not depend on the number of
// threads, so a loop that writes each output row from its own inputs, or a reduction that combines the per-block
// results in block order, gives identical results for any thread count.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

// The cores this process may run on.
int UsableCoreCount();

// Threads used by the loops below; 0 (the default) means one per usable core. Tests and the benchmark set it.
void SetParallelThreadCount(int threads);
int ParallelThreadCount();

// Runs task(i) for every i in [0, count), spread over the worker threads. Returns when all have run; an
// exception thrown by a task is rethrown here after the others have finished. A worker the system will not start
// (std::system_error) ends the loop the same way: the workers already started finish their current task and are
// joined, and the error reaches the caller with the loop left unfinished.
void ParallelForEach(int count, const std::function<void(int)>& task);

// Called on the calling thread before each worker thread of ParallelForEach is started, with the worker's number
// from 1; empty in the program. A test makes it throw as std::thread does when the system refuses a thread.
extern std::function<void(int worker)> g_beforeWorkerStart;

// Rows handed to one task; small enough to balance, large enough that the hand-over costs nothing.
inline constexpr int kRowsPerBlock = 8;

// An image under this many pixels is done on the calling thread: starting the workers costs more than the
// work, and a thousand small photographs would pay it a thousand times.
inline constexpr long long kSerialPixels = 128 * 128;

// Runs task(block) for every block in [0, blocks); on the calling thread when `pixels` (the image's size, 0 when
// unknown) is small, which gives the same results as the threads do because the blocks are the same.
void ParallelBlocks(int blocks, long long pixels, const std::function<void(int)>& task);

// rowRange(firstRow, endRow) for consecutive row blocks covering [0, height). `width`, when given, lets a small
// image skip the threads.
template <class RowRange>
void ParallelRows(int height, RowRange&& rowRange, int width = 0)
{
    if (height <= 0)
        return;
    const int blocks = (height + kRowsPerBlock - 1) / kRowsPerBlock;
    ParallelBlocks(blocks, static_cast<long long>(width) * height, [&](int block) {
        const int first = block * kRowsPerBlock;
        rowRange(first, std::min(height, first + kRowsPerBlock));
    });
}

// Computes blockResult(firstRow, endRow) -> T per block and folds the results in block order with
// combine(accumulated, next), starting from init: the same sum for any thread count.
template <class T, class BlockResult, class Combine>
T ParallelRowsReduce(int height, T init, BlockResult&& blockResult, Combine&& combine)
{
    if (height <= 0)
        return init;
    const int blocks = (height + kRowsPerBlock - 1) / kRowsPerBlock;
    std::vector<T> partial(static_cast<size_t>(blocks), init);
    ParallelForEach(blocks, [&](int block) {
        const int first = block * kRowsPerBlock;
        partial[static_cast<size_t>(block)] = blockResult(first, std::min(height, first + kRowsPerBlock));
    });
    T total = init;
    for (const T& value : partial)
        total = combine(total, value);
    return total;
}
