// The idle tick: starts moves and flies the moving disc up, across and down.
#pragma once

// One tick of the animation, without asking for a redraw: starts the next move
// when the solve runs and no disc flies, then steps every disc once.
void animationTick();

// GLUT idle callback: one tick, then a redraw.
void idle();
