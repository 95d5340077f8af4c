// tarnel's own solid cone and torus (the web page's and the screen savers') against
// freeglut's, in a private X server: both drawn in OpenGL's feedback mode, lit
// as the program lights them, must give the same triangles in the same order,
// each vertex with the same window position, depth and lit colour, to the last bit,
// ours with only triangles that cover no pixel between one strip and the next;
// and ours in one draw call a shape.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/render.h"
#include "render/shapes.h"
#include "x_session.h"

// The draw calls that tarnel's shapes make, counted: the test links them
// wrapped (-Wl,--wrap), which reaches the calls in shapes.cpp and not those
// inside freeglut's library.
// NOLINTBEGIN(bugprone-reserved-identifier): the linker's names for the wrapped calls
extern "C" {
void __real_glBegin(GLenum mode);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
}

namespace {

int drawCalls = 0;

}  // namespace

extern "C" {
void __wrap_glBegin(GLenum mode) {
    ++drawCalls;
    __real_glBegin(mode);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++drawCalls;
    __real_glDrawArrays(mode, first, count);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// What GL_3D_COLOR gives for a vertex: x and y in the window, depth, RGBA.
constexpr std::size_t valuesPerVertex = 7;
using FeedbackVertex = std::array<GLfloat, valuesPerVertex>;
using Polygon = std::vector<FeedbackVertex>;

constexpr int windowSize = 256;

// The polygons in the first `used` values of a feedback buffer.
std::vector<Polygon> polygons(const std::vector<GLfloat>& buffer, GLint used) {
    std::vector<Polygon> found;
    auto at = buffer.begin();
    const auto end = buffer.begin() + used;
    while (at != end) {
        const auto token = static_cast<GLenum>(*at++);
        if (token != GL_POLYGON_TOKEN || at == end) {
            ADD_FAILURE() << "feedback holds token " << token << " where a polygon should be";
            return found;
        }
        Polygon polygon(static_cast<std::size_t>(*at++));
        for (FeedbackVertex& vertex : polygon) {
            if (end - at < static_cast<std::ptrdiff_t>(valuesPerVertex)) {
                ADD_FAILURE() << "feedback ends inside a polygon";
                return found;
            }
            std::copy_n(at, valuesPerVertex, vertex.begin());
            at += valuesPerVertex;
        }
        found.push_back(polygon);
    }
    return found;
}

// The polygons that draw() gives in feedback mode, in the order GL gives
// them; the buffer grows until they fit.
template <typename Draw>
std::vector<Polygon> feedback(Draw draw) {
    std::vector<GLfloat> buffer(1 << 14);
    for (;;) {
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint used = glRenderMode(GL_RENDER);
        if (used >= 0) return polygons(buffer, used);
        buffer.resize(buffer.size() * 2);
    }
}

std::string describe(const FeedbackVertex& vertex) {
    std::ostringstream text;
    text.precision(9);
    text << "window (" << vertex[0] << ", " << vertex[1] << "), depth " << vertex[2] << ", colour ("
         << vertex[3] << ", " << vertex[4] << ", " << vertex[5] << ", " << vertex[6] << ")";
    return text.str();
}

// Which of a vertex's values differ from the expected vertex's.
std::string differences(const FeedbackVertex& expected, const FeedbackVertex& actual) {
    struct Part {
        const char* name;
        std::size_t first, last;
    };
    constexpr Part parts[] = {{"position", 0, 2}, {"depth", 2, 3}, {"colour", 3, valuesPerVertex}};
    std::string which;
    for (const Part& part : parts) {
        if (std::equal(expected.begin() + part.first, expected.begin() + part.last,
                       actual.begin() + part.first)) {
            continue;
        }
        if (!which.empty()) which += ", ";
        which += part.name;
    }
    return which;
}

// A triangle with two corners at one place in the window: it covers no pixel.
bool coversNoPixel(const Polygon& triangle) {
    auto samePlace = [](const FeedbackVertex& a, const FeedbackVertex& b) {
        return a[0] == b[0] && a[1] == b[1];
    };
    return samePlace(triangle[0], triangle[1]) || samePlace(triangle[1], triangle[2]) ||
           samePlace(triangle[0], triangle[2]);
}

// The triangles that join one strip to the next in ours: the last point of
// the one and the first of the next each given twice.
constexpr std::size_t joinTriangles = 4;

// The join of ours that starts at polygon `at`: empty where its triangles
// cover no pixel, else the first that does.
std::string joinCoveringPixels(const std::vector<Polygon>& ours, std::size_t at) {
    for (std::size_t j = at; j < at + joinTriangles; ++j) {
        if (ours[j].size() != 3 || !coversNoPixel(ours[j])) {
            return "polygon " + std::to_string(j) +
                   ", in a join, covers pixels: " + describe(ours[j][0]) + "; " +
                   describe(ours[j][1]) + "; " + describe(ours[j].back());
        }
    }
    return "";
}

// Ours the same as freeglut's, polygon by polygon and vertex by vertex, but
// for the joins between freeglut's strips (each strip `perStrip` triangles),
// or where they part first and how many vertices differ in all.
testing::AssertionResult sameAsFreeglut(const std::vector<Polygon>& freeglut,
                                        const std::vector<Polygon>& ours, std::size_t perStrip) {
    const std::size_t strips = perStrip == 0 ? 0 : freeglut.size() / perStrip;
    const std::size_t expected = freeglut.size() + (strips == 0 ? 0 : (strips - 1) * joinTriangles);
    if (ours.size() != expected) {
        return testing::AssertionFailure()
               << ours.size() << " polygons where freeglut's " << freeglut.size() << " in "
               << strips << " strips and their joins make " << expected;
    }
    std::string first;
    int differing = 0;
    int vertices = 0;
    std::size_t o = 0;
    for (std::size_t p = 0; p < freeglut.size(); ++p, ++o) {
        if (p != 0 && p % perStrip == 0) {
            const std::string join = joinCoveringPixels(ours, o);
            if (!join.empty()) {
                return testing::AssertionFailure()
                       << join << " (before freeglut's strip " << p / perStrip << ")";
            }
            o += joinTriangles;
        }
        if (ours[o].size() != freeglut[p].size()) {
            return testing::AssertionFailure() << "polygon " << o << " has " << ours[o].size()
                                               << " vertices, freeglut's " << freeglut[p].size();
        }
        for (std::size_t v = 0; v < ours[o].size(); ++v, ++vertices) {
            if (ours[o][v] == freeglut[p][v]) continue;
            if (differing++ == 0) {
                first = "polygon " + std::to_string(o) + " (freeglut's " + std::to_string(p) +
                        "), vertex " + std::to_string(v) + " differs in " +
                        differences(freeglut[p][v], ours[o][v]) +
                        "\n  freeglut: " + describe(freeglut[p][v]) +
                        "\n  ours:     " + describe(ours[o][v]);
            }
        }
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << first << "\n"
                                       << differing << " of the " << vertices << " vertices differ";
}

using ShapeFunction = void (*)(double, double, int, int);

// A shape as freeglut draws it and as ours does, with its two sizes and its
// two counts of subdivisions, and how many triangles its strips make, in how
// many strips: a strip between two rows of n points each is 2n + 2 vertices,
// 2n triangles. The cone is a strip for its base and one for each stack, each
// round its slices; the torus a strip for each side, round its rings.
struct ShapeCase {
    const char* name;
    ShapeFunction freeglut;
    ShapeFunction ours;
    double size1, size2;
    int count1, count2;
    std::size_t triangles, strips;
};

// How GoogleTest names a case in its messages.
void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.name << " (" << shape.size1 << ", " << shape.size2 << ", " << shape.count1 << ", "
         << shape.count2 << ")";
}

void freeglutCone(double base, double height, int slices, int stacks) {
    glutSolidCone(base, height, slices, stacks);
}

void freeglutTorus(double innerRadius, double outerRadius, int sides, int rings) {
    glutSolidTorus(innerRadius, outerRadius, sides, rings);
}

const ShapeCase shapeCases[] = {
    // The program's peg: 21 strips of 2 × 12.
    {"PegCone", freeglutCone, drawSolidCone, 2.0, 16.0, 12, 20, 504, 21},
    {"ThreeSlicesOneStack", freeglutCone, drawSolidCone, 2.0, 16.0, 3, 1, 12, 2},
    {"SevenSlicesThreeStacks", freeglutCone, drawSolidCone, 1.5, 4.0, 7, 3, 56, 4},
    // 23 steps round: one of the counts where a cosine taken in float
    // rounds to another float than freeglut's, taken in double.
    {"TwentyThreeSlices", freeglutCone, drawSolidCone, 2.0, 16.0, 23, 2, 138, 3},
    {"NoSlices", freeglutCone, drawSolidCone, 2.0, 16.0, 0, 20, 0, 0},
    {"NoStacks", freeglutCone, drawSolidCone, 2.0, 16.0, 12, 0, 0, 0},
    // The program's six discs, each 20 strips of 2 × 20, told apart by size
    // alone, drawn one after another as the program draws them.
    {"LargestDisc", freeglutTorus, drawSolidTorus, 1.0, 3.0, 20, 20, 800, 20},
    {"SecondDisc", freeglutTorus, drawSolidTorus, 1.0, 2.625, 20, 20, 800, 20},
    {"ThirdDisc", freeglutTorus, drawSolidTorus, 1.0, 2.25, 20, 20, 800, 20},
    {"FourthDisc", freeglutTorus, drawSolidTorus, 1.0, 1.875, 20, 20, 800, 20},
    {"FifthDisc", freeglutTorus, drawSolidTorus, 1.0, 1.5, 20, 20, 800, 20},
    {"SmallestDisc", freeglutTorus, drawSolidTorus, 1.0, 1.125, 20, 20, 800, 20},
    {"ThreeSidesThreeRings", freeglutTorus, drawSolidTorus, 1.0, 3.0, 3, 3, 18, 3},
    // Sides and rings told apart: 4 strips of 14 triangles, not 7 of 8.
    {"FourSidesSevenRings", freeglutTorus, drawSolidTorus, 0.5, 2.0, 4, 7, 56, 4},
    // Likewise for sines and cosines, round the tube and round the axis.
    {"ThirteenSidesNineteenRings", freeglutTorus, drawSolidTorus, 1.0, 3.0, 13, 19, 494, 13},
    {"OneSide", freeglutTorus, drawSolidTorus, 1.0, 3.0, 1, 20, 0, 0},
    {"OneRing", freeglutTorus, drawSolidTorus, 1.0, 3.0, 20, 1, 0, 0},
};

class Shapes : public testing::TestWithParam<ShapeCase> {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer;
        if (!server_->problem().empty()) return;
        // freeglut's own window, whose context both draw in.
        std::string program = "shapes_test";
        std::string option = "-display";
        std::string display = server_->name();
        char* argv[] = {program.data(), option.data(), display.data(), nullptr};
        int argc = 3;
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH);
        glutInitWindowSize(windowSize, windowSize);
        window_ = glutCreateWindow("shapes_test");
        // With the model-view matrix still the identity, as the program has it.
        setUpDrawingState();
        glViewport(0, 0, windowSize, windowSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -1.0, 1.0, 2.0, 100.0);
        // Askew, so that the light falls on every side at another angle and
        // the colours differ from vertex to vertex.
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0.0f, 0.0f, -50.0f);
        glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
        // A colour that the light leaves unclamped.
        glColor3f(0.8f, 0.6f, 0.4f);
    }

    static void TearDownTestSuite() {
        if (window_ != 0) {
            glutDestroyWindow(window_);
            glutExit();
        }
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!server_->problem().empty()) GTEST_SKIP() << "no X server: " << server_->problem();
    }

    static XServer* server_;
    static int window_;
};

XServer* Shapes::server_ = nullptr;
int Shapes::window_ = 0;

TEST_P(Shapes, DrawFreeglutsTrianglesInItsOrder) {
    const ShapeCase& shape = GetParam();
    const std::vector<Polygon> freeglut =
        feedback([&] { shape.freeglut(shape.size1, shape.size2, shape.count1, shape.count2); });
    // All in view: no triangle clipped into another polygon.
    ASSERT_EQ(freeglut.size(), shape.triangles) << "freeglut's triangles";
    ASSERT_TRUE(std::all_of(freeglut.begin(), freeglut.end(), [](const Polygon& polygon) {
        return polygon.size() == 3;
    })) << "freeglut's triangles, each whole in view";
    // The calls counted are those of the last drawing, the one that fitted.
    const std::vector<Polygon> ours = feedback([&] {
        drawCalls = 0;
        shape.ours(shape.size1, shape.size2, shape.count1, shape.count2);
    });
    const std::size_t perStrip = shape.strips == 0 ? 0 : shape.triangles / shape.strips;
    EXPECT_TRUE(sameAsFreeglut(freeglut, ours, perStrip));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // One call for the whole shape, none where there is nothing to draw.
    EXPECT_EQ(drawCalls, shape.triangles == 0 ? 0 : 1) << "draw calls for the shape";
}

INSTANTIATE_TEST_SUITE_P(ConesAndTori, Shapes, testing::ValuesIn(shapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
