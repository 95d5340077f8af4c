// Preloaded (LD_PRELOAD) into a GLUT program to count its frames from outside
// its code. It wraps glutSwapBuffers: after a warm-up it counts the swaps of a
// measured interval, writes what it saw to the file named by
// TARNEL_FRAMES_REPORT and ends the program through GLUT's own exit. It also
// counts the process's heap allocations, to tell how many a frame makes.
//   TARNEL_FRAMES_WARMUP, TARNEL_FRAMES_MEASURE  seconds
//   TARNEL_FRAMES_LAUNCH_NS                      CLOCK_MONOTONIC just before exec
#include <GL/freeglut.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "counted_new.h"
#include "libc_malloc.h"

namespace {

// malloc, calloc, realloc; relaxed, as Mesa's worker threads allocate too.
std::atomic<std::uint64_t> cAllocations{0};

std::uint64_t monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

double environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atof(value) : 0.0;
}

long peakResidentKibibytes() {
    long peak = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atol(line + 6);
        }
        std::fclose(status);
    }
    return peak;
}

struct FrameCount {
    std::uint64_t firstSwapNs = 0;
    double warmupNs = 0;
    double measureNs = 0;
    std::uint64_t startNs = 0;  // end of the warm-up; 0 while it lasts
    std::uint64_t frames = 0;
    std::uint64_t cAllocationsAtStart = 0;
    std::uint64_t cppAllocationsAtStart = 0;
    bool finished = false;

    void afterSwap(std::uint64_t nowNs) {
        if (finished) return;
        if (firstSwapNs == 0) {
            firstSwapNs = nowNs;
            warmupNs = environmentNumber("TARNEL_FRAMES_WARMUP") * 1e9;
            measureNs = environmentNumber("TARNEL_FRAMES_MEASURE") * 1e9;
        }
        if (startNs == 0) {
            if (static_cast<double>(nowNs - firstSwapNs) >= warmupNs) {
                startNs = nowNs;
                cAllocationsAtStart = cAllocations.load(std::memory_order_relaxed);
                cppAllocationsAtStart = newCount.load(std::memory_order_relaxed);
            }
            return;
        }
        ++frames;
        if (static_cast<double>(nowNs - startNs) >= measureNs) {
            finished = true;
            writeReport(nowNs);
            glutLeaveMainLoop();
        }
    }

    void writeReport(std::uint64_t nowNs) const {
        // Read before the report's own file buffer is allocated.
        const std::uint64_t cCount = cAllocations.load(std::memory_order_relaxed);
        const std::uint64_t cppCount = newCount.load(std::memory_order_relaxed);
        const char* path = std::getenv("TARNEL_FRAMES_REPORT");
        std::FILE* report = path != nullptr ? std::fopen(path, "w") : nullptr;
        if (report == nullptr) return;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const double launchNs = environmentNumber("TARNEL_FRAMES_LAUNCH_NS");
        std::fprintf(report, "frames %llu\n", static_cast<unsigned long long>(frames));
        std::fprintf(report, "seconds %.6f\n", static_cast<double>(nowNs - startNs) * 1e-9);
        std::fprintf(report, "first_frame_ms %.3f\n",
                     launchNs > 0 ? (static_cast<double>(firstSwapNs) - launchNs) * 1e-6 : -1.0);
        std::fprintf(report, "peak_rss_kib %ld\n", peakResidentKibibytes());
        std::fprintf(report, "c_allocations %llu\n",
                     static_cast<unsigned long long>(cCount - cAllocationsAtStart));
        std::fprintf(report, "cpp_allocations %llu\n",
                     static_cast<unsigned long long>(cppCount - cppAllocationsAtStart));
        std::fprintf(report, "window %d %d\n", glutGet(GLUT_WINDOW_WIDTH),
                     glutGet(GLUT_WINDOW_HEIGHT));
        std::fprintf(report, "viewport %d %d\n", viewport[2], viewport[3]);
        std::fprintf(report, "renderer %s\n",
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::fprintf(report, "gl_version %s\n",
                     reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        std::fclose(report);
    }
};

FrameCount frameCount;

}  // namespace

extern "C" void* malloc(std::size_t size) noexcept {
    cAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

// glibc declares these two with reserved parameter names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    cAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void* realloc(void* pointer, std::size_t size) noexcept {
    cAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

extern "C" void glutSwapBuffers() {
    using Swap = void (*)();
    static const Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    realSwap();
    frameCount.afterSwap(monotonicNanoseconds());
}
