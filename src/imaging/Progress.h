// How long image operations tell their caller how far they have come, without knowing who shows it.
#pragma once

// An operation calls Begin once, then Progress with non-decreasing percentages, then End once. Every call
// happens on the thread that started the operation, between chunks of work, so a receiver may repaint a window
// from inside them. A receiver may throw from Progress to stop an operation that says it can be stopped so (the
// blurs, the reprojection): such an operation owns whatever it holds, and nothing is left behind. Operations take
// a pointer to one; none means nobody is watching.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void Begin() = 0;
    virtual void Progress(double percent) = 0;
    virtual void End() = 0;
    // True once the watcher wants the operation stopped; asked from any thread. An operation that can be stopped
    // may then skip the rest of its work, since its next Progress throws.
    virtual bool Stopping() const { return false; }
};

#include <algorithm>

#include "platform/ParallelRows.h"

// Runs rows(first, end) over [0, count) in parallel, cut into chunks that run one after the other; before each
// chunk, on the calling thread, report(first) is called with the chunk's first index. Without a receiver the
// whole range is one chunk and report is never called. Chunking does not change the results of a loop whose
// rows are independent, and a chunk is whole blocks of ParallelRows: each block of a chunk is a block of the range.
template <class Report, class Rows>
void ParallelChunks(int count, ProgressSink* progress, Report&& report, Rows&& rows)
{
    if (count <= 0)
        return;
    int chunk = count;
    if (progress)
    {
        chunk = std::max({kRowsPerBlock * ParallelThreadCount() * 4, (count + 49) / 50, 1});
        chunk = (chunk + kRowsPerBlock - 1) / kRowsPerBlock * kRowsPerBlock;
    }
    for (int first = 0; first < count; first += chunk)
    {
        if (progress)
            report(first);
        const int end = std::min(count, first + chunk);
        ParallelRows(end - first, [&](int a, int b) { rows(first + a, first + b); });
    }
}

// ParallelChunks as a whole operation of its own: Begin, before each chunk the share of the range done so far as
// a percentage, then End.
template <class Rows>
void ParallelChunksInPercent(int count, ProgressSink* progress, Rows&& rows)
{
    if (progress)
        progress->Begin();
    ParallelChunks(count, progress, [&](int first) { progress->Progress(100.0 * first / count); }, rows);
    if (progress)
        progress->End();
}
