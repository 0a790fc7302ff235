// Points, sizes, rectangles, colours and 2D affine transforms in design points
// (origin at the bottom left, y up).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/stable_math.h"

namespace eng {

// Plain value types for the geometry and colours of the node tree. Points go through an affine
// transform, transforms combine by multiplication, and an inverse leads back from the outer space
// to the inner one. Rectangles are stored as origin plus size, and their far edges are computed on
// demand.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return stableHypot(x, y); }
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size{w, h} {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    // Edges count as inside: a point on the border is contained.
    constexpr bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Boxes that only touch at an edge do not intersect.
    constexpr bool intersects(const Rect& o) const {
        // A box of zero size strictly inside the other still intersects it, since only the edges
        // are compared.
        return !(maxX() <= o.minX() || o.maxX() <= minX() || maxY() <= o.minY() ||
                 o.maxY() <= minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3&) const = default;
};

struct Color4 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr bool operator==(const Color4&) const = default;
};

// | a c tx |
// | b d ty |
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * o: apply o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // Order matters: moving by (10, 0) times scaling by 2 takes (1, 0) to (12, 0), while the
        // reverse product takes it to (22, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse;
        // the identity is returned instead of dividing by zero.
        if (det == 0) return {};
        // With scale 2 and tx 10, det is 4 and inv 0.25, which gives a = 0.5 and tx = -5: x = 3
        // maps to 16, and the inverse brings 16 back to 3.
        float inv = 1.0f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // Axis-aligned box around the transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, because a rotation can make any of them the extreme one. A
        // 4 by 2 box at the origin, turned 90 degrees clockwise, becomes origin (0, -4) with size
        // 2 by 4.
        Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                     apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace eng
