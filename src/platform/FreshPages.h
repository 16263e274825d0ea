// Memory for full-size images straight from the kernel. Its pages arrive zeroed on first touch, so nothing has to
// clear them in one serial pass, and the parallel loop that fills an image spreads those first touches over its
// threads. Large huge-page-friendly blocks also keep the page faults of a 128 MiB image from dominating the work
// done on it.
#pragma once

#include <cstddef>

// A zeroed block of at least `bytes`; nullptr when the system refuses it.
void* AllocateFreshPages(std::size_t bytes);
// Returns a block of AllocateFreshPages with the size it was asked for.
void FreeFreshPages(void* block, std::size_t bytes);

// The machine's physical memory in bytes; 0 when the system does not say.
unsigned long long PhysicalMemoryBytes();
