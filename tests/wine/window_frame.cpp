// Prints the widths of the frame that Windows draws to the left of and above
// a window's drawing area, as "LEFT TOP", for a top-level window of
// freeglut's style. They are this Windows' own metrics: Wine's differ from
// one version to the next.
#include <windows.h>

#include <cstdio>

int main() {
    RECT area{0, 0, 0, 0};
    if (AdjustWindowRectEx(&area, WS_OVERLAPPEDWINDOW, FALSE, 0) == 0) return 1;
    std::printf("%ld %ld\n", -area.left, -area.top);
    return 0;
}
