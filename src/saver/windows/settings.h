// Where the screen saver keeps its speed for the user: the text of
// speed.h in HKEY_CURRENT_USER\Software\tarnel, ScreenSaverSpeed.
#pragma once

// The stored speed; usualSpeed when there is none, or what is there is no
// speed (not a string, or not a number from 0.5 to 20).
double readStoredSpeed();

// Stores the speed; false when the registry refuses it.
bool storeSpeed(double speed);
