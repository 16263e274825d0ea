// Running out of memory on demand, for the paths that must survive it.
#pragma once

// While one lives, every allocation through operator new on a thread other than the one that made it throws
// std::bad_alloc, as it would with the memory used up; the making thread allocates as usual.
class FailAllocationsOnOtherThreads
{
public:
    FailAllocationsOnOtherThreads();
    ~FailAllocationsOnOtherThreads();
    FailAllocationsOnOtherThreads(const FailAllocationsOnOtherThreads&) = delete;
    FailAllocationsOnOtherThreads& operator=(const FailAllocationsOnOtherThreads&) = delete;
};
