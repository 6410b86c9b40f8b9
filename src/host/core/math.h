// Small value types for placement: 2- and 3-vectors of float and a unit
// quaternion for rotation; an RGBA colour of floats. Plain values, no
// allocation.
#pragma once

#include <cmath>

namespace host {

// Placement and colour arithmetic on plain float values, passed and returned by copy. Quat::Euler
// turns degrees into a rotation, the quaternion product chains rotations, multiplying a quaternion
// by a Vec3 turns the vector, and ToEuler leads back to degrees. The rotation code relies on unit
// length and does not normalise, so a Quat filled in by hand must already have length 1.
// Comparisons are exact, without a tolerance.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    // Enough for comparing lengths, since it saves the square root.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

// Component-wise product and quotient (scales). Division by zero gives zero.
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Undoes Scale on axes whose scale is not zero: {6, 5, 8} by {2, 0, 4} gives {3, 0, 2}, and the 5
// is lost.
constexpr Vec3 InverseScale(Vec3 a, Vec3 s) {
    return {s.x != 0 ? a.x / s.x : 0.f, s.y != 0 ? a.y / s.y : 0.f, s.z != 0 ? a.z / s.z : 0.f};
}

struct Quat {
    // w = 1 with the rest zero is no rotation, so a default Quat is the identity.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }

    // Rotation by Euler angles in degrees, applied z, then x, then y.
    static Quat Euler(Vec3 degrees);
    Vec3 ToEuler() const;  // degrees in [0, 360)

    // The order matters: (a * b) * v equals a * (b * v), so b turns the vector first.
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        // v' = v + 2w(u x v) + 2u x (u x v)
        const Vec3 u{q.x, q.y, q.z};
        // t is 2(u x v), shared by both terms of the formula, which saves building a matrix. The
        // shortcut holds for unit quaternions only.
        const Vec3 t{2 * (u.y * v.z - u.z * v.y), 2 * (u.z * v.x - u.x * v.z), 2 * (u.x * v.y - u.y * v.x)};
        return {v.x + q.w * t.x + (u.y * t.z - u.z * t.y), v.y + q.w * t.y + (u.z * t.x - u.x * t.z),
                v.z + q.w * t.z + (u.x * t.y - u.y * t.x)};
    }
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    friend constexpr bool operator==(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

// A colour: red, green, blue and alpha as floats, 0 to 1 for ordinary
// colours (emission colours may go above 1). Default: opaque white.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // From 0-255 channels, each divided by 255.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // Nothing is clamped: 255 gives 1, 51 gives 0.2, and a channel above 255 ends up above 1.
        return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
                static_cast<float>(a) / 255.f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Channel-wise product (tinting).
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

inline Quat Quat::Euler(Vec3 d) {
    // Quaternions take the sine and cosine of half the angle, hence 360 and not 180. A turn of 90
    // degrees about y gives {0, 0.7071, 0, 0.7071}.
    constexpr float kHalfRad = 3.14159265358979323846f / 360.f;
    const float cx = std::cos(d.x * kHalfRad), sx = std::sin(d.x * kHalfRad);
    const float cy = std::cos(d.y * kHalfRad), sy = std::sin(d.y * kHalfRad);
    const float cz = std::cos(d.z * kHalfRad), sz = std::sin(d.z * kHalfRad);
    const Quat qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    // The rightmost factor acts first, which makes the order z, x, y. ToEuler's formulas depend on
    // this order.
    return qy * qx * qz;
}

inline Vec3 Quat::ToEuler() const {
    constexpr float kDeg = 180.f / 3.14159265358979323846f;
    // The sine of the x angle, read from the rotation; rounding can push it slightly past 1.
    const float sinx = 2 * (w * x - y * z);
    float ex, ey, ez;
    // Near 90 degrees of x (from about 89.2) the y and z turns share an axis and cannot be told
    // apart. The whole turn goes to y and z is set to 0: {90, 50, 20} comes back as {90, 30, 0},
    // the same rotation. This branch also keeps asin from getting a value beyond 1.
    if (std::fabs(sinx) >= 0.9999f) {
        ex = std::copysign(90.f, sinx);
        ey = std::atan2(2 * (w * y - x * z), 1 - 2 * (y * y + z * z)) * kDeg;
        ez = 0;
    } else {
        // asin stays between -90 and 90, so angles may return as a different triple for the same
        // rotation: {100, 0, 0} comes back as about {80, 180, 180}.
        ex = std::asin(sinx) * kDeg;
        ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * kDeg;
        ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * kDeg;
    }
    // The angles arrive between -180 and 180, so one added turn is enough: -30 becomes 330.
    auto wrap = [](float a) { return a < 0 ? a + 360.f : (a >= 360.f ? a - 360.f : a); };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace host
