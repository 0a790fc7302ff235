// The sheet loader on any file content; the pictures it names come from the placeholder
// pack, so frame rectangles are checked against real sizes.
#include "engine/render/sprite_frame.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::quietEngine(), true);
    (void)ready;
    const std::string& path = fuzz::scratchFile(data, size, ".plist");
    eng::spriteFrameCache().removeAll();
    eng::spriteFrameCache().addSheet(path);
    return 0;
}
