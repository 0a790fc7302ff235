// Cost of a scene switch between Selection and Packing with a cold picture cache:
// the scene made by its class name, entered, and its first frame stepped. Each
// direction runs with the three ways of decoding, side by side in one run: the old
// one (SDL2_image and a scalar premultiply, one thread) is the baseline, libspng with
// the vector premultiply on one thread is the first step, and the decode pool for
// the pictures that scene files name is the second. x_baseline is the median of the
// old way over the median of this one (higher is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "activities/activity_table.h"
#include "engine/director/director.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "shell/app_delegate.h"
#include "shell/scene_registry.h"

namespace {

void setUpGame() {
    eng::setLogToStderr(false);
    eng::director().reset();
    eng::director().setWindowSize(640, 960);
    eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
    eng::assetPaths().clearSearchPaths();
    for (const char* p : gameSearchPaths()) eng::assetPaths().addSearchPath(p);
    registerActivityScenes();
    auto& s = eng::settings();
    s.setBool("KSound", true);
    s.setBool("scaleY", false);
    s.setInt("adData", 0);
    s.setInt("totalCoins", 20);
    s.setInt("currentLevel", 0);
}

void coldCaches() {
    eng::spriteFrameCache().removeAll();
    eng::textureCache().removeAll();
}

double switchTo(const char* name) {
    coldCaches();
    auto t0 = std::chrono::steady_clock::now();
    eng::director().runWithScene(createSceneByName(name));
    eng::director().step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

constexpr const char* kSelection = "GamePlaySceneSelection";
constexpr const char* kPacking = "GamePlayScenePacking";
constexpr int kRounds = 41;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Medians of `to` entered from `from`, the three ways interleaved round by round so
// that the machine's load falls on all of them alike; [way] in PictureDecoding order.
struct Medians {
    double ms[3];
};
Medians measure(const char* from, const char* to) {
    static const eng::PictureDecoding kWays[3] = {eng::PictureDecoding::Pooled,
                                                  eng::PictureDecoding::OneThreadSpng,
                                                  eng::PictureDecoding::OneThreadSdlImage};
    std::vector<double> times[3];
    for (int round = 0; round < kRounds; ++round) {
        for (int w = 0; w < 3; ++w) {
            eng::textureCache().setDecoding(kWays[w]);
            switchTo(from);
            times[w].push_back(switchTo(to));
        }
    }
    eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
    return {{median(times[0]), median(times[1]), median(times[2])}};
}

void report(benchmark::State& state, const Medians& m) {
    state.counters["pool_ms"] = m.ms[0];
    state.counters["spng_1thread_ms"] = m.ms[1];
    state.counters["baseline_ms"] = m.ms[2];
    state.counters["x_baseline"] = m.ms[2] / m.ms[0];
    state.counters["spng_x_baseline"] = m.ms[2] / m.ms[1];
}

void BM_SwitchToPacking(benchmark::State& state) {
    setUpGame();
    Medians m{};
    for (auto _ : state) m = measure(kSelection, kPacking);
    report(state, m);
    eng::director().reset();
}
BENCHMARK(BM_SwitchToPacking)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SwitchToSelection(benchmark::State& state) {
    setUpGame();
    Medians m{};
    for (auto _ : state) m = measure(kPacking, kSelection);
    report(state, m);
    eng::director().reset();
}
BENCHMARK(BM_SwitchToSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
