// One drawing call of a frame, as the scene's drawing made it: what the software
// canvas compares between frames and what a GPU backend turns into vertices.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/geometry.h"

namespace eng {

class Texture;

// Canvas pixels [x0, x1) x [y0, y1).
struct DrawBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A texture is named by its id (a texture's pixels never change), the rest by value.
struct DrawCommand {
    enum class Kind {
        FillRect,  // `local` in design points, `color`
        FillQuad,  // `local` through `world`, `color`
        Quad,      // `source` texels of `texture` over `local` through `world`, alpha, tint
    };
    explicit DrawCommand(Kind k) : kind(k) {}

    Kind kind;
    const Texture* texture = nullptr;
    uint64_t textureId = 0;
    std::shared_ptr<const Texture> keep;  // texts: the cache may drop them mid-frame
    DrawBox box;                          // the canvas pixels it may touch
    Rect source, local;
    Affine world;
    float alpha = 1;
    Color3 tint;
    Color4 color;

    bool operator==(const DrawCommand& o) const {
        auto sameRect = [](Rect a, Rect b) {
            return a.origin.x == b.origin.x && a.origin.y == b.origin.y &&
                   a.size.width == b.size.width && a.size.height == b.size.height;
        };
        auto sameAffine = [](const Affine& a, const Affine& b) {
            return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx &&
                   a.ty == b.ty;
        };
        return kind == o.kind && textureId == o.textureId && sameRect(source, o.source) &&
               sameRect(local, o.local) && sameAffine(world, o.world) && alpha == o.alpha &&
               tint.r == o.tint.r && tint.g == o.tint.g && tint.b == o.tint.b &&
               color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
               color.a == o.color.a;
    }
};

}  // namespace eng
