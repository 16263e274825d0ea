#include "platform/FreshPages.h"

#include <sys/mman.h>
#include <unistd.h>

void* AllocateFreshPages(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    AdviseHugePages(block, bytes);
    return block;
}

void AdviseHugePages(void* block, std::size_t bytes)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    // Only advice: where transparent huge pages are off, the block still works with small pages.
    if (block && end > first)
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
    if (block)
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
