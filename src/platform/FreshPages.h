// Memory for full-size images straight from the kernel. Its pages arrive zeroed on first touch, so nothing has to
// clear them in one serial pass. Huge pages, where they come quickly, keep the page faults of a 128 MiB image from
// dominating the work done on it; where they do not, the block is left to small pages, which the parallel loop
// that fills the image touches on its threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A zeroed block of at least `bytes`; nullptr when the system refuses it. Its huge pages are touched (on all
// threads) before it is returned, each timed: after the first that is slow, the rest of the block gets small pages.
// Never throws: where no thread can be started for the touching, the block comes untouched.
void* AllocateFreshPages(std::size_t bytes);
// Returns a block of AllocateFreshPages with the size it was asked for.
void FreeFreshPages(void* block, std::size_t bytes);

// A block of AllocateFreshPages held for a scope; empty when the system refused it.
class FreshBlock
{
public:
    explicit FreshBlock(std::size_t bytes) : m_bytes(bytes), m_block(AllocateFreshPages(bytes)) {}
    ~FreshBlock() { FreeFreshPages(m_block, m_bytes); }
    FreshBlock(const FreshBlock&) = delete;
    FreshBlock& operator=(const FreshBlock&) = delete;

    std::uint8_t* Data() const { return static_cast<std::uint8_t*>(m_block); }
    explicit operator bool() const { return m_block != nullptr; }

private:
    std::size_t m_bytes;
    void* m_block;
};

// Gives [begin, begin + bytes) of a block of AllocateFreshPages its memory now, in one call, before a loop writes
// it: a page fault for each small page costs more than the page itself. Pages that are there already are left
// as they are; where the system cannot do this, the loop's own writes still fault the pages in.
void PrepareFreshPages(void* begin, std::size_t bytes);

// Asks for huge pages under the whole 2 MiB steps inside [block, block + bytes), memory the caller already owns
// (only advice: nothing changes where the system has none). On machines whose page faults are expensive, as in
// virtual machines, a large buffer touched for the first time page by page can cost more than the work done in it.
void AdviseHugePages(void* block, std::size_t bytes);

// Reserves room for `bytes` in a byte vector that an encoder fills with a whole file, on huge pages where the
// system gives them; the vector's contents stay as they are.
void ReserveOnHugePages(std::vector<std::uint8_t>& buffer, std::size_t bytes);

// The machine's physical memory in bytes; 0 when the system does not say.
unsigned long long PhysicalMemoryBytes();
