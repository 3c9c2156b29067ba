#pragma once
// Counts the program's heap allocations: this benchmark program replaces the global operator new
// and delete with versions that count each allocation and then use malloc and free.

#include <cstdint>

// Allocations made since the program started.
std::uint64_t AllocationCount();
