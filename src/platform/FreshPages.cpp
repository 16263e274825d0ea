#include "platform/FreshPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/ParallelRows.h"

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// The whole huge-page steps inside [block, block + bytes): [first, end), empty when there are none.
void HugeSteps(void* block, std::size_t bytes, std::uintptr_t& first, std::uintptr_t& end)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    first = (start + kHugePage - 1) & ~(kHugePage - 1);
    end = (start + bytes) & ~(kHugePage - 1);
    if (!block || end < first)
        end = first;
}

// Zeroing 2 MiB takes about 0.3 ms; a huge page that takes this long came from memory the host took back.
constexpr std::chrono::microseconds kSlowHugePage{2000};

}  // namespace

void* AllocateFreshPages(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    std::uintptr_t first = 0, end = 0;
    HugeSteps(block, bytes, first, end);
    if (end == first)
        return block;
    AdviseHugePages(block, bytes);
    // Huge pages are kept only while they come quickly. A virtual machine that hands free memory back to its host
    // (free page reporting) hands back exactly the 2 MiB blocks a huge page needs: the first touch of each of its
    // 512 small pages then waits on the host, and 384 MiB took 1.4 s of system time instead of 0.06 s. Small pages
    // come from smaller free pieces, which are never handed back, and cost 0.17 s in either state. So the huge
    // pages are touched here, on all threads, each timed; the first slow one holds the rest of the block to small
    // pages, which the caller's own loop then touches as it fills them.
    std::atomic<bool> slow{false};
    try
    {
        ParallelForEach(static_cast<int>((end - first) / kHugePage), [&](int step) {
            if (slow)
                return;
            const auto started = std::chrono::steady_clock::now();
            *reinterpret_cast<volatile std::uint8_t*>(first + static_cast<std::uintptr_t>(step) * kHugePage) = 0;
            if (std::chrono::steady_clock::now() - started > kSlowHugePage && !slow.exchange(true))
                madvise(reinterpret_cast<void*>(first), end - first, MADV_NOHUGEPAGE);
        });
    }
    catch (...)  // no thread to be had: the block is whole all the same, its pages only come as they are written
    {
    }
    return block;
}

void PrepareFreshPages(void* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    // Only a request: on an older system the writes that follow fault the pages in one by one.
    if (bytes > 0)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void AdviseHugePages(void* block, std::size_t bytes)
{
    std::uintptr_t first = 0, end = 0;
    HugeSteps(block, bytes, first, end);
    // Only advice: where transparent huge pages are off, the block still works with small pages.
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void ReserveOnHugePages(std::vector<std::uint8_t>& buffer, std::size_t bytes)
{
    if (bytes <= buffer.capacity())
        return;
    buffer.reserve(bytes);
    AdviseHugePages(buffer.data(), buffer.capacity());
}

void FreeFreshPages(void* block, std::size_t bytes)
{
    if (!block)
        return;
    // Handing back 384 MiB of small pages takes 40 ms on one thread, and an unmapping holds the whole address
    // space; letting go of the pages (which only reads it) runs on all threads at once, and the unmapping of the
    // empty block then costs nothing.
    constexpr std::size_t kSlice = std::size_t{32} << 20;
    if (bytes >= 2 * kSlice)
    {
        try
        {
            ParallelForEach(static_cast<int>((bytes + kSlice - 1) / kSlice), [&](int slice) {
                const std::size_t first = static_cast<std::size_t>(slice) * kSlice;
                madvise(static_cast<std::uint8_t*>(block) + first, std::min(kSlice, bytes - first), MADV_DONTNEED);
            });
        }
        catch (...)  // no thread to be had: the unmapping below lets go of the pages itself
        {
        }
    }
    munmap(block, bytes);
}

unsigned long long PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}
