// Helpers for drawing tests: the built placeholder pack as asset root, and pixel
// reads from a renderer's canvas or a written PNG.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/geometry.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"

namespace test {

inline void useAssetPack() {
    eng::setLogToStderr(false);
    eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
    eng::assetPaths().clearSearchPaths();
    eng::spriteFrameCache().removeAll();
    eng::textureCache().removeAll();
}

struct Rgb {
    int r, g, b;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

inline bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The canvas colour at a design point (origin bottom left, y up).
inline Rgb canvasAt(const eng::Renderer& r, int x, int y) {
    uint32_t p =
        r.canvasPixels()[static_cast<size_t>(r.canvasHeight() - 1 - y) * r.canvasWidth() + x];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}

// A PNG read back through SDL2_image.
class Png {
  public:
    explicit Png(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Png() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // Pixel (x, y) in image rows, top row 0.
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) +
                        static_cast<ptrdiff_t>(y) * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace test
