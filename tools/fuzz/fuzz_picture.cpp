// The picture decoder on any bytes, as a server could send them under a ".png" name.
#include "engine/render/picture_decoder.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto picture = eng::decodePngBytes(fuzz::text(data, size), &why);
    if (picture && picture->rgba.size() != static_cast<size_t>(picture->width) *
                                               static_cast<size_t>(picture->height) * 4) {
        std::abort();
    }
    return 0;
}
