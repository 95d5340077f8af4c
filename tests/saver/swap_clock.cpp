// Preloaded into the saver: writes the time of every buffer swap, in
// nanoseconds of the monotonic clock, one line each, to the file that
// TARNEL_SWAP_LOG names, and then swaps.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static const auto swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static const char* const path = std::getenv("TARNEL_SWAP_LOG");
    static const int log = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (log >= 0 && write(log, line, static_cast<std::size_t>(length)) < 0) {
        // The count is the test's to miss; the saver draws on.
    }
    swap(dpy, drawable);
}
