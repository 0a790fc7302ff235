// The particle file loader on any file content, then a few steps of the simulation and
// a draw, so the numbers it accepted are used.
#include "engine/core/particle_system.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::quietEngine(), true);
    (void)ready;
    static auto renderer = eng::Renderer::createHeadless(64, 96);
    const std::string& path = fuzz::scratchFile(data, size, ".plist");
    auto system = eng::ParticleSystem::create(path);
    for (int i = 0; i < 4; ++i) system->update(1.0f / 30);
    system->draw(*renderer, eng::Affine(), 1.0f, eng::Color3{255, 255, 255});
    // What the frames of a running game do between scenes: the renderer ends its frame
    // (its cache of scaled copies ages), the director drops nodes that are gone, unused
    // textures go. Without these every input's leftovers would pile up in the harness.
    system.reset();
    renderer->renderScene();
    eng::director().step();
    eng::textureCache().removeUnused();
    return 0;
}
