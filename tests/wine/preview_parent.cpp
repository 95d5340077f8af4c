// A window to hand the screen saver, as the Screen Saver Settings hand it
// theirs for the preview and for the settings' owner: a top-level window
// named "preview parent" whose drawing area is WIDTH × HEIGHT pixels. Prints
// its handle as the saver's command line takes it, a decimal number, and
// runs until the window is closed. Given NEW_WIDTH and NEW_HEIGHT, it
// resizes its drawing area to them the moment a child window is made in it:
// after the saver has read its size, before the saver's window is made;
// given "gone", it destroys its window then.
// Usage: preview_parent WIDTH HEIGHT [NEW_WIDTH NEW_HEIGHT | gone]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
SIZE resizeOnChild{0, 0};
bool goneOnChild = false;

// The outer size of a window of this style whose drawing area is as given.
SIZE outerSize(int width, int height) {
    RECT area{0, 0, width, height};
    AdjustWindowRectEx(&area, style, FALSE, 0);
    return {area.right - area.left, area.bottom - area.top};
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    // Sent from within the child's CreateWindowEx, once the child exists.
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE && goneOnChild) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE && resizeOnChild.cx > 0) {
        const SIZE outer = outerSize(resizeOnChild.cx, resizeOnChild.cy);
        SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) return 2;
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (argc == 4) goneOnChild = std::strcmp(argv[3], "gone") == 0;
    if (argc == 5) resizeOnChild = {std::atoi(argv[3]), std::atoi(argv[4])};
    WNDCLASSA type{};
    type.lpfnWndProc = windowProcedure;
    type.hInstance = GetModuleHandleA(nullptr);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = "preview parent";
    if (RegisterClassA(&type) == 0) return 1;
    const SIZE outer = outerSize(width, height);
    HWND window = CreateWindowExA(0, type.lpszClassName, "preview parent", style, 0, 0, outer.cx,
                                  outer.cy, nullptr, nullptr, type.hInstance, nullptr);
    if (window == nullptr) return 1;
    std::printf("%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
