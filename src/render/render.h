// Lighting, materials and the drawing of pegs and discs (Peg::drawPeg).
#pragma once

// Black background, smooth shading, depth test, one white light fixed
// relative to the eye, and surface colours that follow glColor.
void setUpDrawingState();
