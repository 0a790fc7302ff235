// Cost of one headless frame of a busy scene: a full-screen background, 100
// sprites of 64 to 200 points (every third rotated, every fourth faded, every
// fifth tinted) and three particle systems of 100 particles, for a 720 x 1280
// window; beside it, a plain copy of that frame's pixels, and their ratio. Last, the
// cost of a photo of that frame.
//
// The scene is composed at the 640 x 960 design size; the window frame is that
// canvas stretched once (exact fit). BM_SceneAtDesignSize is what a headless frame
// costs when drawn, BM_FrameAtWindowSize adds the stretch (a capture, a screenshot,
// or a window's present); nothing moves between their frames, so these are the
// unchanged frame, which the renderer leaves standing. The ChangedFrame variants step
// the clock between frames (the particles move; redrawn over the changed tiles
// only), the InFull ones draw every frame in full as before. The renderer keeps
// scaled copies of pictures between frames; the FirstFrame variants drop them (and
// the last frame) before every frame, and the Sse2 and Scalar ones (of those and of
// the stretch alone) draw through those builds of the pixel kernels.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/render_scene.h"
#include "engine/director/director.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/render/capture.h"
#include "engine/render/pixel_kernels.h"
#include "engine/render/renderer.h"

namespace {

constexpr int kWindowW = 720;
constexpr int kWindowH = 1280;
void buildScene() {
    eng::setLogToStderr(false);
    eng::director().reset();
    eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
    bench::runBusyScene();
}

// Milliseconds of one plain copy of a window-size frame, best of many.
double copyMilliseconds() {
    std::vector<uint32_t> a(static_cast<size_t>(kWindowW) * kWindowH, 0x12345678u), b(a.size());
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// `before` runs ahead of each frame, outside the measured time.
template <typename Fn, typename Before = void (*)()>
void timeFrames(
    benchmark::State& state, Fn frame, Before before = [] {}) {
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        before();
        auto t0 = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
        ++n;
    }
    double copy = copyMilliseconds();
    double per = total / static_cast<double>(std::max<int64_t>(n, 1));
    state.counters["frame_ms"] = per;
    state.counters["copy_ms"] = copy;
    state.counters["x_copy"] = per / copy;
}

void BM_SceneAtDesignSize(benchmark::State& state) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    timeFrames(state, [&] { r->renderScene(); });
    eng::director().reset();
}
BENCHMARK(BM_SceneAtDesignSize)->Unit(benchmark::kMillisecond);

void BM_FrameAtWindowSize(benchmark::State& state) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    timeFrames(state, [&] {
        r->renderScene();
        benchmark::DoNotOptimize(r->stretchToWindow().data());
    });
    eng::director().reset();
}
BENCHMARK(BM_FrameAtWindowSize)->Unit(benchmark::kMillisecond);

// A changed frame as play makes it: the clock steps between frames, so the
// particles move (and are drawn again) while the sprites hold still. The workload is
// fixed: cycles of kCycleFrames frames, each from the same freshly built scene (its
// first frame drawn outside the measured time), and a whole number of cycles.
constexpr int kCycleFrames = 30;
constexpr int kCycles = 10;

void changedFrames(benchmark::State& state, bool stretch = true, bool reuse = true) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    r->setFrameReuse(reuse);
    double stretchMs = 0;
    int64_t frames = 0;
    timeFrames(
        state,
        [&] {
            r->renderScene();
            if (stretch) {
                auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(r->stretchToWindow().data());
                stretchMs +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
            }
            ++frames;
        },
        [&] {
            if (frames % kCycleFrames == 0) {
                buildScene();
                r->renderScene();
                if (stretch) benchmark::DoNotOptimize(r->stretchToWindow().data());
            }
            eng::director().step();
        });
    if (stretch) state.counters["stretch_ms"] = stretchMs / static_cast<double>(frames);
    eng::director().reset();
}
#define VOYAGE_FIXED_FRAMES Iterations(kCycleFrames* kCycles)->Unit(benchmark::kMillisecond)
// The same frames drawn in full every time, as before frames were compared: the
// baseline of the two above, in the same run.
void BM_ChangedFrameAtWindowSizeInFull(benchmark::State& state) {
    changedFrames(state, true, false);
}
BENCHMARK(BM_ChangedFrameAtWindowSizeInFull)->VOYAGE_FIXED_FRAMES;
void BM_UnchangedFrameAtWindowSizeInFull(benchmark::State& state) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    r->setFrameReuse(false);
    timeFrames(state, [&] {
        r->renderScene();
        benchmark::DoNotOptimize(r->stretchToWindow().data());
    });
    eng::director().reset();
}
BENCHMARK(BM_UnchangedFrameAtWindowSizeInFull)->Unit(benchmark::kMillisecond);

void BM_ChangedFrameAtDesignSize(benchmark::State& state) {
    changedFrames(state, false);
}
BENCHMARK(BM_ChangedFrameAtDesignSize)->VOYAGE_FIXED_FRAMES;
void BM_ChangedFrameAtWindowSize(benchmark::State& state) {
    changedFrames(state);
}
BENCHMARK(BM_ChangedFrameAtWindowSize)->VOYAGE_FIXED_FRAMES;
void BM_ChangedFrameAtWindowSizeSse2(benchmark::State& state) {
    if (!eng::useKernelPath(eng::KernelPath::Sse2)) {
        state.SkipWithError("this build has no SSE2 kernels");
        return;
    }
    changedFrames(state);
    eng::useBestKernelPath();
}
BENCHMARK(BM_ChangedFrameAtWindowSizeSse2)->VOYAGE_FIXED_FRAMES;

// The same frames with no scaled copies kept from the frame before: what the first
// frame of a scene, or a scene whose every sprite changes scale, costs.
void BM_FirstFrameAtDesignSize(benchmark::State& state) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    timeFrames(state, [&] {
        r->clearCaches();
        r->renderScene();
    });
    eng::director().reset();
}
BENCHMARK(BM_FirstFrameAtDesignSize)->Unit(benchmark::kMillisecond);

void BM_FirstFrameAtWindowSize(benchmark::State& state) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    timeFrames(state, [&] {
        r->clearCaches();
        r->renderScene();
        benchmark::DoNotOptimize(r->stretchToWindow().data());
    });
    eng::director().reset();
}
BENCHMARK(BM_FirstFrameAtWindowSize)->Unit(benchmark::kMillisecond);

// A benchmark through one build of the pixel kernels: the SSE2 baseline is what
// processors without AVX2 draw with, the scalar one what any other processor does.
void through(benchmark::State& state, eng::KernelPath path, void (*bench)(benchmark::State&)) {
    if (!eng::useKernelPath(path)) {
        state.SkipWithError("this processor lacks that build");
        return;
    }
    bench(state);
    eng::useBestKernelPath();
}
void BM_FirstFrameAtWindowSizeSse2(benchmark::State& state) {
    through(state, eng::KernelPath::Sse2, BM_FirstFrameAtWindowSize);
}
BENCHMARK(BM_FirstFrameAtWindowSizeSse2)->Unit(benchmark::kMillisecond);
void BM_FirstFrameAtWindowSizeScalar(benchmark::State& state) {
    through(state, eng::KernelPath::Scalar, BM_FirstFrameAtWindowSize);
}
BENCHMARK(BM_FirstFrameAtWindowSizeScalar)->Unit(benchmark::kMillisecond);

void BM_StretchOnly(benchmark::State& state) {
    buildScene();
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    r->renderScene();
    timeFrames(state, [&] {
        r->setWindowSize(kWindowW, kWindowH);  // invalidates the stretched frame
        benchmark::DoNotOptimize(r->stretchToWindow().data());
    });
    eng::director().reset();
}
BENCHMARK(BM_StretchOnly)->Unit(benchmark::kMillisecond);
void BM_StretchOnlySse2(benchmark::State& state) {
    through(state, eng::KernelPath::Sse2, BM_StretchOnly);
}
BENCHMARK(BM_StretchOnlySse2)->Unit(benchmark::kMillisecond);
void BM_StretchOnlyScalar(benchmark::State& state) {
    through(state, eng::KernelPath::Scalar, BM_StretchOnly);
}
BENCHMARK(BM_StretchOnlyScalar)->Unit(benchmark::kMillisecond);

// A photo: the frame stretched to the window and written as PNG. Today's way is the
// baseline, in the same iteration: the old synchronous write through SDL_image. Ours
// costs the main thread the stretch and a copy of the frame (main_ms); a worker
// encodes and writes it (written_ms: from the request until the file is in place, as
// when the next frame begins at once, headless). x_main and x_written are those over
// the baseline (lower is better).
void BM_Capture(benchmark::State& state) {
    buildScene();
    char dirTemplate[] = "/tmp/voyage-capture-bench.XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string oldPath = std::string(dir) + "/old.png",
                      newPath = std::string(dir) + "/new.png";
    auto r = eng::Renderer::createHeadless(kWindowW, kWindowH);
    r->renderScene();
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double baseline = 0, main = 0, written = 0;
    int64_t n = 0;
    for (auto _ : state) {
        r->setWindowSize(kWindowW, kWindowH);  // the stretch is part of each
        auto t0 = Clock::now();
        const std::vector<uint32_t>& px = r->stretchToWindow();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px.data()), kWindowW, kWindowH,
                                               32, kWindowW * 4, SDL_PIXELFORMAT_ARGB8888);
        IMG_SavePNG(surface, oldPath.c_str());
        SDL_FreeSurface(surface);
        auto t1 = Clock::now();

        r->setWindowSize(kWindowW, kWindowH);
        eng::captureScreen(newPath, nullptr);
        auto t2 = Clock::now();
        eng::serveCaptures(*r);
        auto t3 = Clock::now();
        eng::finishCaptures();
        auto t4 = Clock::now();
        baseline += ms(t0, t1);
        main += ms(t2, t3);
        written += ms(t2, t4);
        ++n;
    }
    const double count = static_cast<double>(std::max<int64_t>(n, 1));
    state.counters["baseline_ms"] = baseline / count;
    state.counters["main_ms"] = main / count;
    state.counters["written_ms"] = written / count;
    state.counters["x_main"] = main / baseline;
    state.counters["x_written"] = written / baseline;
    std::remove(oldPath.c_str());
    std::remove(newPath.c_str());
    rmdir(dir);
    eng::director().reset();
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_CopyOfWindowFrame(benchmark::State& state) {
    std::vector<uint32_t> a(static_cast<size_t>(kWindowW) * kWindowH, 0x12345678u), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyOfWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
