// gluLookAt as GLU defines it. Emscripten's own hands its arguments to its
// matrix library in the wrong order and leaves the matrix as it was, so the
// eye would stay at the origin; this one, defined in the program, is linked
// in place of it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

struct Vector {
    float x, y, z;
};

Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// In single precision, as the desktop's GLU computes it; a zero vector stays.
Vector normalised(const Vector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    const Vector forward =
        normalised({static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                    static_cast<float>(centerZ - eyeZ)});
    const Vector up = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    const Vector side = normalised(cross(forward, up));
    const Vector trueUp = cross(side, forward);
    // Column by column: the rows are the side, the true up and the backward direction.
    const GLfloat rotation[16] = {side.x, trueUp.x, -forward.x, 0.0f,  //
                                  side.y, trueUp.y, -forward.y, 0.0f,  //
                                  side.z, trueUp.z, -forward.z, 0.0f,  //
                                  0.0f,   0.0f,     0.0f,       1.0f};
    glMultMatrixf(rotation);
    glTranslated(-eyeX, -eyeY, -eyeZ);
}
