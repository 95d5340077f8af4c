// A window to hand the screen saver, as the Screen Saver Settings hand it
// theirs for the preview and for the settings' owner: a top-level window
// named "preview parent" whose drawing area is WIDTH × HEIGHT pixels. Prints
// its handle as the saver's command line takes it, a decimal number, and
// runs until the window is closed.
// Usage: preview_parent WIDTH HEIGHT
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    WNDCLASSA type{};
    type.lpfnWndProc = windowProcedure;
    type.hInstance = GetModuleHandleA(nullptr);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = "preview parent";
    if (RegisterClassA(&type) == 0) return 1;
    RECT area{0, 0, width, height};
    AdjustWindowRectEx(&area, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window = CreateWindowExA(
        0, type.lpszClassName, "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
        area.right - area.left, area.bottom - area.top, nullptr, nullptr, type.hInstance, nullptr);
    if (window == nullptr) return 1;
    std::printf("%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
