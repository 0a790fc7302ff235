// The render benchmark's busy scene through both backends in the same run: the
// software renderer and the GLES one (here Mesa's llvmpipe through EGL with no
// display: a CPU rasteriser, so its times say nothing about a phone's GPU). Each
// frame steps the clock (the particles move), is drawn and is read back at the
// 720 x 1280 window size, as a capture is (the read-back also waits for the GPU to
// finish). Counters: each backend's frame time and their ratio (software redraws
// only the tiles the particles touch; software_in_full draws every frame whole, as
// the GPU draws any changed frame), the GPU's draw calls per frame, its picture
// uploads on the first frame and per frame after, and this program's own heap
// allocations per frame (the drawing's, after llvmpipe's first frames have compiled
// its shader variants), which the GLES path keeps out of a steady frame.
// LP_NUM_THREADS sets llvmpipe's threads (by default one per processor).
//   build/bench/gles_bench   (figures from a Release build: -DCMAKE_BUILD_TYPE=Release)
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "bench/render_scene.h"
#include "engine/director/director.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/render/renderer.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Plain malloc and free behind new and delete, to count them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kWindowW = 720;
constexpr int kWindowH = 1280;
constexpr int kFrames = 60;  // per backend and iteration
constexpr int kWarmFrames = 10;

struct Timed {
    double frameMs = 0;
    double drawCalls = 0;
    int firstUploads = 0;
    double laterUploads = 0;
    double allocations = 0;  // operator new calls per frame
};

Timed playFrames(eng::RenderBackend backend, bool reuse = true) {
    eng::director().reset();
    bench::runBusyScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH, backend);
    r->setFrameReuse(reuse);
    Timed t;
    r->renderScene();
    benchmark::DoNotOptimize(r->stretchToWindow().data());
    t.firstUploads = r->drawStats().textureUploads;
    // Warm: llvmpipe compiles its shader variants (through LLVM, in C++) over the
    // first frames.
    for (int i = 0; i < kWarmFrames; ++i) {
        eng::director().step();
        r->renderScene();
        benchmark::DoNotOptimize(r->stretchToWindow().data());
    }
    double total = 0;
    long allocated = 0;
    for (int i = 0; i < kFrames; ++i) {
        eng::director().step();
        const long before = allocations.load();
        auto t0 = std::chrono::steady_clock::now();
        r->renderScene();
        benchmark::DoNotOptimize(r->stretchToWindow().data());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
        allocated += allocations.load() - before;
        t.drawCalls += r->drawStats().drawCalls;
        t.laterUploads += r->drawStats().textureUploads;
    }
    t.frameMs = total / kFrames;
    t.drawCalls /= kFrames;
    t.laterUploads /= kFrames;
    t.allocations = static_cast<double>(allocated) / kFrames;
    eng::director().reset();
    return t;
}

void BM_BothBackends(benchmark::State& state) {
    eng::setLogToStderr(false);
    eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
    Timed software, softwareInFull, gles;
    for (auto _ : state) {
        software = playFrames(eng::RenderBackend::Software);
        softwareInFull = playFrames(eng::RenderBackend::Software, false);
        gles = playFrames(eng::RenderBackend::Gles);
    }
    state.counters["software_frame_ms"] = software.frameMs;
    state.counters["software_in_full_ms"] = softwareInFull.frameMs;
    state.counters["gles_frame_ms"] = gles.frameMs;
    state.counters["gles_x_software"] = gles.frameMs / software.frameMs;
    state.counters["gles_draw_calls"] = gles.drawCalls;
    state.counters["gles_first_uploads"] = gles.firstUploads;
    state.counters["gles_uploads"] = gles.laterUploads;
    state.counters["software_allocs"] = software.allocations;
    state.counters["gles_allocs"] = gles.allocations;
}
BENCHMARK(BM_BothBackends)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
