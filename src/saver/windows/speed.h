// The screen saver's speed as its settings keep it: a decimal text in the C
// locale, such as "1", "1.5" or "20", from 0.5 to 20, where 1 is tarnel's
// starting speed. The Settings dialog's slider holds it in steps of 0.5.
#pragma once

#include <string>

#include "saver/speed.h"

// What no setting, or one that is not a speed, means.
constexpr double usualSpeed = 1.0;
// The slider's positions: the speed in steps of 0.5, from 1 to 40.
constexpr int stepsPerUnit = 2;

// The speed that a stored text means: usualSpeed unless the whole text is a
// decimal number without sign or exponent, from slowestSpeed to fastestSpeed.
double speedFromText(const std::string& text);

// The text that stores a speed: its shortest decimal form, as "1.5".
std::string textOfSpeed(double speed);

// The slider's position nearest a speed (3.3 is 7, that is 3.5), and the
// speed at a position.
int stepOfSpeed(double speed);
double speedOfStep(int step);
