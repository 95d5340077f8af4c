// What the screen saver is asked to do, read from its command line as Windows
// and other programs write it: /s, /p HWND, /c or nothing, with a slash or a
// dash, in either case, the window's number after a space or a colon.
#pragma once

#include <cstdint>
#include <string>

enum class SaverMode {
    FullScreen,  // /s: over every screen until the user moves
    Preview,     // /p HWND: inside the given window until it goes
    BadPreview,  // /p with no window number, or a malformed one
    Settings,    // /c, /c:HWND, nothing, or anything else
};

struct SaverCommand {
    SaverMode mode;
    // The preview's parent window, or the settings' owner; 0 for none.
    std::uintptr_t window = 0;
};

// The command line after the program's name, as WinMain is given it.
SaverCommand parseSaverCommand(const std::string& arguments);
