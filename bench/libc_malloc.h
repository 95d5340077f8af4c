// glibc's allocator under its public names: what a replaced malloc, calloc,
// realloc or operator new hands on to. The names are glibc's, hence reserved.
#pragma once

#include <cstddef>

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);
// NOLINTEND(bugprone-reserved-identifier)
