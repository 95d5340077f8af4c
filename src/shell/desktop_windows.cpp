// Windows: the system DPI, which the display settings' scale sets (96 is
// 100 %). The program's manifest declares it aware of the system DPI, so
// Windows reports the real one and does not stretch the window.
#include <windows.h>

#include "shell/desktop.h"
#include "shell/window.h"

int firstWindowSide(int /*argc*/, const char* const* /*argv*/) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return scaledWindowSide(dpi / 96.0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}
