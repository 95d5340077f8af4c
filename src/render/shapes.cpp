#include "render/shapes.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

struct Vector {
    float x, y, z;
};

// A point of a surface and the surface's unit normal there.
struct SurfacePoint {
    Vector position;
    Vector normal;
};

using Row = std::vector<SurfacePoint>;

// The cosines and sines of n equal steps round the circle from angle 0; a
// negative n goes the other way round. The step is a float and each angle a
// float product, whose cosine and sine are taken in double and rounded to
// float: freeglut's steps, so that the points agree to the last bit.
struct Circle {
    std::vector<float> cos, sin;
};

Circle circle(int n) {
    constexpr double pi = 3.14159265358979323846;
    const float step = 2.0f * static_cast<float>(pi) / static_cast<float>(n);
    Circle result{{1.0f}, {0.0f}};
    for (int i = 1; i < std::abs(n); ++i) {
        const float angle = step * static_cast<float>(i);
        // In double: std::cos of a float would be cosf, which rounds otherwise.
        result.cos.push_back(static_cast<float>(std::cos(static_cast<double>(angle))));
        result.sin.push_back(static_cast<float>(std::sin(static_cast<double>(angle))));
    }
    return result;
}

// One triangle strip between two rows of as many points: pair by pair along
// them, then their first pair again to close it.
void drawClosedStrip(const Row& first, const Row& second) {
    glBegin(GL_TRIANGLE_STRIP);
    for (std::size_t i = 0; i <= first.size(); ++i) {
        for (const SurfacePoint& point : {first[i % first.size()], second[i % second.size()]}) {
            glNormal3f(point.normal.x, point.normal.y, point.normal.z);
            glVertex3f(point.position.x, point.position.y, point.position.z);
        }
    }
    glEnd();
}

}  // namespace

void drawSolidCone(double base, double height, int slices, int stacks) {
    if (slices < 1 || stacks < 1) return;
    const float baseRadius = static_cast<float>(base);
    const float top = static_cast<float>(height);
    const Circle round = circle(-slices);

    // The base faces down: a strip from its centre to its rim, slice by slice.
    const Vector down{0.0f, 0.0f, -1.0f};
    const Row centre(slices, SurfacePoint{{0.0f, 0.0f, 0.0f}, down});
    Row rim;
    for (int j = 0; j < slices; ++j) {
        rim.push_back({{round.cos[j] * baseRadius, round.sin[j] * baseRadius, 0.0f}, down});
    }
    drawClosedStrip(centre, rim);

    // The side's normal leans away from the axis as the side leans towards
    // it: its parts out from the axis and up it.
    const double slant = std::sqrt(static_cast<double>(top * top + baseRadius * baseRadius));
    const auto outward = static_cast<float>(top / slant);
    const auto upward = static_cast<float>(baseRadius / slant);
    auto sideRow = [&](float z, float radius) {
        Row row;
        for (int j = 0; j < slices; ++j) {
            row.push_back({{round.cos[j] * radius, round.sin[j] * radius, z},
                           {round.cos[j] * outward, round.sin[j] * outward, upward}});
        }
        return row;
    };
    // One strip for each stack. Height and radius step by running float
    // sums, as freeglut's do, so the apex's radius is what those leave.
    const float zStep = top / static_cast<float>(stacks);
    const float radiusStep = baseRadius / static_cast<float>(stacks);
    float z = 0.0f;
    float radius = baseRadius;
    Row below = sideRow(z, radius);
    for (int i = 0; i < stacks; ++i) {
        z += zStep;
        radius -= radiusStep;
        Row above = sideRow(z, radius);
        drawClosedStrip(below, above);
        below = std::move(above);
    }
}

void drawSolidTorus(double innerRadius, double outerRadius, int sides, int rings) {
    if (sides < 2 || rings < 2) return;
    const float tubeRadius = static_cast<float>(innerRadius);
    const float centreRadius = static_cast<float>(outerRadius);
    const Circle aroundAxis = circle(rings);
    const Circle aroundTube = circle(-sides);

    // For each side of the tube, its points on every ring.
    std::vector<Row> sideRows(sides);
    for (int i = 0; i < sides; ++i) {
        const float fromAxis = centreRadius + aroundTube.cos[i] * tubeRadius;
        for (int j = 0; j < rings; ++j) {
            sideRows[i].push_back({{aroundAxis.cos[j] * fromAxis, aroundAxis.sin[j] * fromAxis,
                                    aroundTube.sin[i] * tubeRadius},
                                   {aroundAxis.cos[j] * aroundTube.cos[i],
                                    aroundAxis.sin[j] * aroundTube.cos[i], aroundTube.sin[i]}});
        }
    }
    // One strip between each side and the next, all the way round the axis.
    for (int i = 0; i < sides; ++i) drawClosedStrip(sideRows[i], sideRows[(i + 1) % sides]);
}
