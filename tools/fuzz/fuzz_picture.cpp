// Both ways in of the picture decoder on any bytes, as a server could send them under a
// ".png" name: our fast PNG reader and the PNG-only general decoder.
#include "engine/render/picture_decoder.h"
#include "engine/render/png_decode.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto picture = eng::decodePngBytes(fuzz::text(data, size), &why);
    if (picture && picture->rgba.size() != static_cast<size_t>(picture->width) *
                                               static_cast<size_t>(picture->height) * 4) {
        std::abort();
    }
    auto fast = eng::decodePngFast(fuzz::scratchFile(data, size, ".png"));
    if (fast &&
        fast->argb.size() != static_cast<size_t>(fast->width) * static_cast<size_t>(fast->height)) {
        std::abort();
    }
    return 0;
}
