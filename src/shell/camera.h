// Where the eye is, where it looks and which way is up: the arguments of gluLookAt.
#pragma once

extern double eyeX, eyeY, eyeZ;  // moved by the eye keys
extern const double centerX, centerY, centerZ;
extern const double upX, upY, upZ;
