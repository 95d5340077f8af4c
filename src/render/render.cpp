#include "render/render.h"

#include <GL/glut.h>

#include "puzzle/puzzle.h"

void setUpDrawingState() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    // Given while the model-view matrix is the identity, so the light stays
    // put relative to the viewer however the eye moves.
    const GLfloat lightDirection[] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightDirection);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    const GLfloat noAmbient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, noAmbient);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
}

void Peg::drawPeg() const {
    // GLUT builds the cone along z; rotating first stands it up along y, and
    // the peg's position is then given in the rotated frame.
    glPushMatrix();
    glColor3f(0.5f, 0.5f, 0.5f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(x, y, z);
    glutSolidCone(2.0, 16.0, 12, 20);
    glPopMatrix();

    // Translating first centres each torus on its disc, lying flat.
    for (const auto& disc : discs) {
        glPushMatrix();
        glColor3f(disc->r, disc->g, disc->b);
        glTranslatef(disc->x, disc->y, disc->z);
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        glutSolidTorus(1.0, disc->radius, 20, 20);
        glPopMatrix();
    }
}
