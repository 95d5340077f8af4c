// GLUT's solid cone and torus for a program with no GLUT of its own, drawn
// as freeglut 3.4 draws them: the same vertices and normals, computed in the
// same float steps, in the same triangle strips in the same order, so that
// the picture is the desktop's. Each shape's strips are made once, for each
// set of sizes and counts, into one vertex array of positions and normals,
// and drawn with one glDrawArrays: its strips joined by triangles that cover
// no pixel.
#pragma once

// The cone stands on its base, centred on the origin in the z = 0 plane, and
// points up z; slices go round it, stacks up it. Nothing for fewer than one
// slice or one stack.
void drawSolidCone(double base, double height, int slices, int stacks);

// The torus lies round the z axis: a tube of innerRadius whose centre line is
// a circle of outerRadius. Sides go round the tube, rings round the axis.
// Nothing for fewer than two sides or two rings.
void drawSolidTorus(double innerRadius, double outerRadius, int sides, int rings);
