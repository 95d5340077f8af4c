// The keyboard commands: s start, r reset, j faster, k slower, x/X y/Y z/Z eye.
#pragma once

// The effect of one key on the run state, the speed or the camera; any key
// outside the commands does nothing.
void handleKey(unsigned char key);

// GLUT keyboard callback: the key's effect, then a redraw.
void keyboard(unsigned char key, int x, int y);
