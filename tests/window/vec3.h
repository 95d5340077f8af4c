// Three-component vectors in doubles, for the camera and the scene's shapes.
#pragma once

#include <cmath>

// Vectors are plain values: each function returns a new result, and length and normalizing both
// rest on dot.
constexpr double pi = 3.14159265358979323846;

struct Vec3 {
    double x, y, z;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(double k, const Vec3& v) {
    return {k * v.x, k * v.y, k * v.z};
}
inline double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), swapped (0, 0, -1).
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double magnitude(const Vec3& v) {
    return std::sqrt(dot(v, v));
}
// Needs a non-zero v: a zero length makes the factor infinite, and infinity times 0 is NaN.
inline Vec3 normalized(const Vec3& v) {
    return (1.0 / magnitude(v)) * v;
}
