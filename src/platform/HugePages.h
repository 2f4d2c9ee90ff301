#pragma once
// Large blocks that are written soon after they are taken (sample arrays, chart points) are
// offered transparent huge pages where the system has them, so that their first touch faults
// in 2 MiB at a time instead of 4 KiB.
#include <cstddef>

// Advises huge pages for the whole 2 MiB pages inside [block, block + bytes); only advice.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;
