// A program linked with counted_new.cpp has the global operator new and delete
// replaced: every new counts in newCount.
#pragma once

#include <atomic>
#include <cstdint>

// Relaxed: other threads (Mesa's workers) may allocate too.
extern std::atomic<std::uint64_t> newCount;
