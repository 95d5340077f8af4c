// tarnel.scr, the Windows screen saver: the savers' loop drawn through WGL,
// over the whole desktop (/s), a picture on each monitor, or inside the
// window that a preview gives (/p HWND), at the speed kept for the user; for
// its settings (/c), a dialog that sets that speed.
#include <windows.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "puzzle/puzzle.h"
#include "render/render.h"
#include "saver/draw_monitors.h"
#include "saver/loop.h"
#include "saver/monitors.h"
#include "saver/pacing.h"
#include "saver/windows/command.h"
#include "saver/windows/settings.h"
#include "saver/windows/settings_dialog.h"

namespace {

const char windowTitle[] = "tarnel";
const char windowClass[] = "tarnel screen saver";
// The icon's resource number, which Windows looks for in a screen saver.
constexpr int iconResource = 100;

// How far the pointer may stray from where it was at the start, in pixels
// along either axis, before the full-screen saver ends: a hand on the desk
// jitters it by a pixel or two.
constexpr LONG pointerSlack = 4;

bool fullScreen = false;
POINT startingPointer{0, 0};
// Set when a monitor has come, gone or changed, until the pictures follow.
bool displayChanged = false;

bool pointerStrayed() {
    POINT now{0, 0};
    if (GetCursorPos(&now) == 0) return false;
    return std::labs(now.x - startingPointer.x) > pointerSlack ||
           std::labs(now.y - startingPointer.y) > pointerSlack;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_DISPLAYCHANGE: displayChanged = true; break;
    case WM_SYSCOMMAND:
        // No other screen saver starts over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_SETCURSOR:
        if (fullScreen) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (fullScreen) PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case WM_MOUSEMOVE:
        if (fullScreen && pointerStrayed()) PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerWindowClass(HINSTANCE instance) {
    WNDCLASSA type{};
    // One device context for the window's life, which its OpenGL context uses.
    type.style = CS_OWNDC;
    type.lpfnWndProc = windowProcedure;
    type.hInstance = instance;
    type.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(iconResource));
    type.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    type.lpszClassName = windowClass;
    return RegisterClassA(&type) != 0;
}

// An OpenGL context current on the window's device context, of the buffers
// that tarnel's GLUT window has: RGB, double-buffered, with depth.
HGLRC startOpenGL(HDC device) {
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(device, &format);
    if (chosen == 0 || SetPixelFormat(device, chosen, &format) == FALSE) return nullptr;
    HGLRC context = wglCreateContext(device);
    if (context != nullptr && wglMakeCurrent(device, context) == FALSE) {
        wglDeleteContext(context);
        return nullptr;
    }
    return context;
}

// Every monitor together: the virtual screen, in the screens' own pixels, as
// the manifest declares the program aware of the system DPI.
ScreenRect virtualScreen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC /*device*/, LPRECT /*clip*/, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The monitor's rectangle as GetMonitorInfo gives it: the display
    // settings may not know every monitor's size.
    if (GetMonitorInfoA(monitor, &info) != FALSE) {
        const RECT& area = info.rcMonitor;
        reinterpret_cast<std::vector<ScreenRect>*>(list)->push_back(
            {area.left, area.top, area.right - area.left, area.bottom - area.top});
    }
    return TRUE;
}

// Where the pictures go in the window: one on each monitor of the desktop
// for the full screen, one over the whole window for a preview.
std::vector<Viewport> picturesIn(HWND window) {
    RECT area{0, 0, 0, 0};
    GetClientRect(window, &area);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    std::vector<ScreenRect> monitors;
    if (fullScreen) {
        EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
    }
    return monitorViewports(monitors, {corner.x, corner.y, area.right, area.bottom});
}

// Hands the waiting messages to the window; false once the window has gone.
bool handleMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

// Handles messages until the given time; false once the window has gone.
bool waitUntil(FrameClock::time_point until) {
    for (FrameClock::time_point now = FrameClock::now(); now < until; now = FrameClock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
        if (!handleMessages()) return false;
    }
    return handleMessages();
}

// Keeps a preview's window as large as its parent's drawing area. The
// parent is another program's, which may resize it at any moment, even
// between the preview's reading its size and making its window, and tells
// the child nothing of it: so the sizes are compared every frame.
void fitToParent(HWND window, HWND parent) {
    RECT wanted{0, 0, 0, 0};
    RECT now{0, 0, 0, 0};
    if (GetClientRect(parent, &wanted) == FALSE || GetClientRect(window, &now) == FALSE) return;
    if (wanted.right == now.right && wanted.bottom == now.bottom) return;
    SetWindowPos(window, nullptr, 0, 0, wanted.right, wanted.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Plays the loop in the window, a tick a frame, until the window goes, or,
// for a preview, its parent.
int play(HWND window, HWND parent) {
    HDC device = GetDC(window);
    HGLRC context = startOpenGL(device);
    if (context == nullptr) {
        DestroyWindow(window);
        return 1;
    }
    createPegs();
    setUpDrawingState();
    startSaver(flightSpeed(readStoredSpeed()));
    // Frames of a millisecond's accuracy, not the 15.6 ms of Windows' clock.
    timeBeginPeriod(1);
    RECT shown{0, 0, 0, 0};
    std::vector<Viewport> pictures;
    FrameClock::time_point frameStart = FrameClock::now();
    while (handleMessages() && (parent == nullptr || IsWindow(parent) != FALSE)) {
        if (parent != nullptr) fitToParent(window, parent);
        const bool desktopChanged = displayChanged;
        displayChanged = false;
        if (desktopChanged && fullScreen) {
            const ScreenRect desktop = virtualScreen();
            SetWindowPos(window, HWND_TOPMOST, desktop.x, desktop.y, desktop.width, desktop.height,
                         SWP_NOACTIVATE);
        }
        RECT area{0, 0, 0, 0};
        GetClientRect(window, &area);
        if (desktopChanged || area.right != shown.right || area.bottom != shown.bottom) {
            shown = area;
            pictures = picturesIn(window);
        }
        // One tick, and every monitor drawn with it: all in step.
        saverTick();
        drawOnMonitors(pictures, area.right, area.bottom);
        SwapBuffers(device);
        if (!waitUntil(nextFrameStart(frameStart, FrameClock::now()))) break;
        frameStart = FrameClock::now();
    }
    timeEndPeriod(1);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    if (IsWindow(window) != FALSE) DestroyWindow(window);
    return 0;
}

int playFullScreen(HINSTANCE instance) {
    // One at a time: one started while another runs ends at once. The
    // mutex goes with the process.
    HANDLE running = CreateMutexA(nullptr, FALSE, "tarnel-screen-saver");
    if (running == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    GetCursorPos(&startingPointer);
    fullScreen = true;
    // One window over every monitor, which takes the input wherever it comes.
    const ScreenRect desktop = virtualScreen();
    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass, windowTitle, WS_POPUP | WS_VISIBLE,
                                  desktop.x, desktop.y, desktop.width, desktop.height, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowCursor(FALSE);
    return play(window, nullptr);
}

int playPreview(HINSTANCE instance, std::uintptr_t parentNumber) {
    HWND parent = reinterpret_cast<HWND>(parentNumber);
    if (IsWindow(parent) == FALSE) return 2;
    RECT area{0, 0, 0, 0};
    GetClientRect(parent, &area);
    // Made hidden and shown only once the parent is seen to be there still:
    // the parent is another program's, which may destroy it while the
    // window is being made, and Windows may then give a window all the same.
    HWND window = CreateWindowExA(0, windowClass, windowTitle, WS_CHILD, 0, 0, area.right,
                                  area.bottom, parent, nullptr, instance, nullptr);
    if (window == nullptr || IsWindow(parent) == FALSE) return 2;
    ShowWindow(window, SW_SHOWNA);
    return play(window, parent);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR arguments, int /*show*/) {
    const SaverCommand command = parseSaverCommand(arguments);
    switch (command.mode) {
    case SaverMode::Settings: {
        HWND owner = reinterpret_cast<HWND>(command.window);
        if (owner != nullptr && IsWindow(owner) == FALSE) owner = nullptr;
        return showSettings(instance, owner);
    }
    case SaverMode::BadPreview: return 2;
    case SaverMode::FullScreen:
    case SaverMode::Preview: break;
    }
    if (!registerWindowClass(instance)) return 1;
    if (command.mode == SaverMode::FullScreen) return playFullScreen(instance);
    return playPreview(instance, command.window);
}
