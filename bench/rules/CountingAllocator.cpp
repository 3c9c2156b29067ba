/*
 * Every form of new here ends in one counted malloc and every delete in free, so blocks may pass
 * between the forms; frees leave the count alone.
 */
#include "bench/rules/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};

void* CountedAllocate(std::size_t size) {
    // Relaxed order is enough: the count guards no other data. A failed attempt counts too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing form would take for failure and abort.
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

std::uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    void* block = CountedAllocate(size);
    if (block == nullptr) {
        // A benchmark has no use for a failed allocation; it ends here instead of throwing.
        std::abort();
    }
    return block;
}

void* operator new[](std::size_t size) {
    // Counted once, in the call it forwards to, which also aborts on failure.
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
