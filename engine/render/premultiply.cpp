// Premultiplying decoded pictures through the pixel kernels, so every processor gets
// its own build of the one kernel source.
#include "engine/render/premultiply.h"

#include "engine/render/pixel_kernels.h"

namespace eng {

void premultiplyRgbaToArgb(uint32_t* pixels, size_t count) {
    premultiplyRgbaPixels(pixels, pixels, count);
}

}  // namespace eng
