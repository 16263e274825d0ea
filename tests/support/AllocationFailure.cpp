#include "support/AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <exception>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_failing{false};
std::atomic<bool> g_otherError{false};
std::thread::id g_sparedThread;
std::atomic<int> g_fill{-1};  // the byte fresh memory is filled with, -1 for none
std::atomic<std::size_t> g_largest{0};  // the largest allocation allowed, 0 for any

// Made without allocating: a std::runtime_error would ask operator new for its text.
struct TestError : std::exception
{
    const char* what() const noexcept override { return kAllocationErrorText; }
};

}  // namespace

FailAllocationsOnOtherThreads::FailAllocationsOnOtherThreads(bool otherError)
{
    g_sparedThread = std::this_thread::get_id();
    g_otherError.store(otherError, std::memory_order_release);
    g_failing.store(true, std::memory_order_release);
}

FailAllocationsOnOtherThreads::~FailAllocationsOnOtherThreads()
{
    g_failing.store(false, std::memory_order_release);
}

FillFreshAllocations::FillFreshAllocations(unsigned char byte)
{
    mallopt(M_PERTURB, byte ^ 0xff);
    g_fill.store(byte, std::memory_order_release);
}

FillFreshAllocations::~FillFreshAllocations()
{
    g_fill.store(-1, std::memory_order_release);
    mallopt(M_PERTURB, 0);
}

RefuseAllocationsAbove::RefuseAllocationsAbove(std::size_t bytes)
{
    g_largest.store(bytes, std::memory_order_release);
}

RefuseAllocationsAbove::~RefuseAllocationsAbove()
{
    g_largest.store(0, std::memory_order_release);
}

// Linked into a test program only with the class above. Every plain form is replaced, so that memory from any of
// them goes back through the same pair (malloc and free): a library that allocates with one form and frees with
// another would otherwise mix ours with the runtime's, which AddressSanitizer reports as a mismatch.
void* operator new(std::size_t size)
{
    if (g_failing.load(std::memory_order_acquire) && std::this_thread::get_id() != g_sparedThread)
    {
        if (g_otherError.load(std::memory_order_acquire))
            throw TestError();
        throw std::bad_alloc();
    }
    const std::size_t largest = g_largest.load(std::memory_order_acquire);
    if (largest > 0 && size > largest)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
    {
        const int fill = g_fill.load(std::memory_order_acquire);
        if (fill >= 0)
            std::memset(memory, fill, size);
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept
{
    return operator new(size, nothrow);
}

// What is given back is filled too while memory is filled: a read past an allocation then meets the fill.
void operator delete(void* memory) noexcept
{
    const int fill = g_fill.load(std::memory_order_acquire);
    if (memory && fill >= 0)
        std::memset(memory, fill, malloc_usable_size(memory));
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    operator delete(memory);
}
