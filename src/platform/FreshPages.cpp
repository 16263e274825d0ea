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
    // Only advice: where transparent huge pages are off, the block still works with small pages.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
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
