// Windows: the system DPI, which the display settings' scale sets (96 is
// 100 %). The program's manifest declares it aware of the system DPI, so
// Windows reports the real one and does not stretch the window.
#include <windows.h>

#include "shell/desktop.h"
#include "shell/view.h"

int firstWindowSide(int /*argc*/, const char* const* /*argv*/) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The frame that Windows draws around the drawing area stays on the
    // screen too; else Windows would cut the window's height, and it would
    // no longer be square.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return scaledWindowSide(dpi / 96.0, GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left),
                            GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top));
}
