// Prints the extended window style (GWL_EXSTYLE) of the top-level window
// titled TITLE, as a hexadecimal number, read from this process as any other
// program of the desktop reads it; exits with 1 when there is none.
// Usage: window_style TITLE
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) return 1;
    std::printf("%lx\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)));
    return 0;
}
