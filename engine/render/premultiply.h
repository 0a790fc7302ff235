// Premultiplying decoded pictures: straight RGBA bytes in, the renderer's
// premultiplied ARGB words out, in place, through the pixel kernels' own build for
// this processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// `pixels` holds `count` pixels as bytes r, g, b, a (memory order); afterwards each
// is a native word a << 24 | r' << 16 | g' << 8 | b', where c' = round(c * a / 255),
// exactly as the scalar rule (c * a + 127) / 255.
void premultiplyRgbaToArgb(uint32_t* pixels, size_t count);

}  // namespace eng
