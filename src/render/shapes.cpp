#include "render/shapes.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// GL reads these from the vertex arrays, not the program.
struct Vector {
    // cppcheck-suppress unusedStructMember
    float x, y, z;
};

// A point of a surface and the surface's unit normal there, as the vertex
// arrays hold them: three floats of position, then three of normal.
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

// A shape's triangle strips, one after another in one strip, so that one
// draw call draws them all. Between two strips the last point of the one and
// the first of the next are given twice: the four triangles that join them
// each have two corners in one place, so they cover no pixel. Every strip
// here has an even number of points, and so does each join, so every strip's
// triangles keep the winding they have on their own.
class JoinedStrips {
public:
    // A strip between two rows of as many points: pair by pair along them,
    // then their first pair again to close it.
    void addClosedStrip(const Row& first, const Row& second) {
        if (!points_.empty()) {
            points_.push_back(points_.back());
            points_.push_back(first.front());
        }
        for (std::size_t i = 0; i <= first.size(); ++i) {
            points_.push_back(first[i % first.size()]);
            points_.push_back(second[i % second.size()]);
        }
    }

    void draw() const {
        if (points_.empty()) return;
        const auto stride = static_cast<GLsizei>(sizeof(SurfacePoint));
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, &points_.front().position);
        glNormalPointer(GL_FLOAT, stride, &points_.front().normal);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(points_.size()));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

private:
    std::vector<SurfacePoint> points_;
};

JoinedStrips cone(double base, double height, int slices, int stacks) {
    JoinedStrips strips;
    if (slices < 1 || stacks < 1) return strips;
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
    strips.addClosedStrip(centre, rim);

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
        strips.addClosedStrip(below, above);
        below = std::move(above);
    }
    return strips;
}

JoinedStrips torus(double innerRadius, double outerRadius, int sides, int rings) {
    JoinedStrips strips;
    if (sides < 2 || rings < 2) return strips;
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
    for (int i = 0; i < sides; ++i) strips.addClosedStrip(sideRows[i], sideRows[(i + 1) % sides]);
    return strips;
}

// A shape's sizes and counts of subdivisions, and its strips for them.
using ShapeKey = std::tuple<double, double, int, int>;
struct MadeShape {
    ShapeKey key;
    JoinedStrips strips;
};

// The shape that make gives for these sizes and counts, made the first time
// they are asked for and kept: a scene draws the same few shapes every frame.
template <typename Make>
const JoinedStrips& made(std::vector<MadeShape>& shapes, Make make, double size1, double size2,
                         int count1, int count2) {
    const ShapeKey key{size1, size2, count1, count2};
    for (const MadeShape& shape : shapes) {
        if (shape.key == key) return shape.strips;
    }
    shapes.push_back({key, make(size1, size2, count1, count2)});
    return shapes.back().strips;
}

}  // namespace

void drawSolidCone(double base, double height, int slices, int stacks) {
    static std::vector<MadeShape> cones;
    made(cones, cone, base, height, slices, stacks).draw();
}

void drawSolidTorus(double innerRadius, double outerRadius, int sides, int rings) {
    static std::vector<MadeShape> tori;
    made(tori, torus, innerRadius, outerRadius, sides, rings).draw();
}
