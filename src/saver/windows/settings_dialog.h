// The Settings dialog: the speed on a slider, kept for the user when OK is
// pressed. Its numbers are shared with its resource script, which the
// resource compiler reads for its macros alone.
#pragma once

#define SETTINGS_DIALOG 200
#define SPEED_SLIDER 201
#define SPEED_SHOWN 202

#ifndef RC_INVOKED
#include <windows.h>

// Opens the dialog at the stored speed, modal to the owner where there is
// one, and waits until it is closed; the exit status, 1 when the dialog
// could not open or the speed could not be stored.
int showSettings(HINSTANCE instance, HWND owner);
#endif
