/*
 * Defines the camera; the header's extern declarations give the constants external linkage.
 */
#include "shell/camera.h"

double eyeX = 0.0, eyeY = 25.0, eyeZ = 30.0;
const double centerX = 0.0, centerY = 0.0, centerZ = -10.0;
const double upX = 0.0, upY = 1.0, upZ = 0.0;
