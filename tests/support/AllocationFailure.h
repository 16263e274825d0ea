// Running out of memory on demand, for the paths that must survive it.
#pragma once

// While one lives, every allocation through operator new on a thread other than the one that made it throws
// std::bad_alloc, as it would with the memory used up, or (otherError) a std::exception saying
// kAllocationErrorText, standing for any other error deep in a thread's work; the making thread allocates as usual.
inline constexpr const char* kAllocationErrorText = "an error the test raised";
class FailAllocationsOnOtherThreads
{
public:
    explicit FailAllocationsOnOtherThreads(bool otherError = false);
    ~FailAllocationsOnOtherThreads();
    FailAllocationsOnOtherThreads(const FailAllocationsOnOtherThreads&) = delete;
    FailAllocationsOnOtherThreads& operator=(const FailAllocationsOnOtherThreads&) = delete;
};
