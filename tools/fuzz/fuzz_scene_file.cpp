// Scene files: parsing, checking and building the node tree and the timeline of any
// file content, with the placeholder pack behind it for the pictures it names.
#include "engine/core/node.h"
#include "engine/director/director.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::quietEngine(), true);
    (void)ready;
    const std::string& path = fuzz::scratchFile(data, size, ".csb");
    eng::clearSceneFileCache();
    auto root = eng::loadSceneFile(path);
    auto timeline = eng::loadTimeline(path);
    if (root && timeline) {
        root->runAction(timeline->action());
        for (const auto& a : timeline->animations()) timeline->play(a.name, false);
    }
    // As between scenes of the game: the director drops nodes that are gone, unused
    // textures and frames go, so nothing of one input stays for the next.
    root.reset();
    timeline.reset();
    eng::director().step();
    eng::spriteFrameCache().removeAll();
    eng::textureCache().removeUnused();
    return 0;
}
