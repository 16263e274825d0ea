// Running out of memory on demand, for the paths that must survive it, and memory handed out full of a chosen byte,
// for the paths that must never read what they did not write.
#pragma once

#include <cstddef>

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

// While one lives, every allocation through operator new is filled with `byte` before it is handed out and when it
// is given back, and glibc's heap fills what malloc hands out and takes back likewise (M_PERTURB; but not memory it
// keeps per thread for reuse, nor under the sanitizers). A read that gives different pixels under two fills took some
// of them from memory nobody wrote.
class FillFreshAllocations
{
public:
    explicit FillFreshAllocations(unsigned char byte);
    ~FillFreshAllocations();
    FillFreshAllocations(const FillFreshAllocations&) = delete;
    FillFreshAllocations& operator=(const FillFreshAllocations&) = delete;
};

// While one lives, every allocation through operator new of more than `bytes`, on any thread, throws std::bad_alloc,
// as the fuzzer stops an input at one allocation above its memory limit: a reader that asks for what no input
// justifies fails where it asks, without the machine's memory being taken.
class RefuseAllocationsAbove
{
public:
    explicit RefuseAllocationsAbove(std::size_t bytes);
    ~RefuseAllocationsAbove();
    RefuseAllocationsAbove(const RefuseAllocationsAbove&) = delete;
    RefuseAllocationsAbove& operator=(const RefuseAllocationsAbove&) = delete;
};
