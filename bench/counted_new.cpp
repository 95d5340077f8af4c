#include "counted_new.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "libc_malloc.h"

std::atomic<std::uint64_t> newCount{0};

namespace {

// From glibc's own malloc, so that a program that also counts malloc does not
// count a new twice.
void* countedNew(std::size_t size) {
    newCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = __libc_malloc(size > 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return countedNew(size);
}
void* operator new[](std::size_t size) {
    return countedNew(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
