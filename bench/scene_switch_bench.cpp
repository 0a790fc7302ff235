// Cost of a scene switch between Selection and Packing with a cold picture cache:
// the scene made by its class name, entered, and its first frame stepped. Each
// direction runs every way of decoding side by side in one run, round by round:
// the old way (SDL2_image and a scalar premultiply, main thread only) is the
// baseline; the others are our PNG reader over libdeflate with the vector
// premultiply, on the main thread alone, and with the decode pool for the pictures
// a set-up will take (the main thread decoding along with it). x_baseline is the
// baseline's median over the first way's (the default; higher is faster). The
// per-run records (scene files read, pictures' sizes, each scene's last set-up) are
// warm after the first round, as they are in a game after a scene's first visit.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "frame/activity_table.h"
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

// The ways measured, side by side; the last is the baseline.
struct Way {
    const char* counter;
    eng::PictureDecoding decoding;
};
constexpr Way kWays[] = {
    {"pool_ms", eng::PictureDecoding::Pooled},
    {"1thread_ms", eng::PictureDecoding::OneThreadFast},
    {"baseline_ms", eng::PictureDecoding::OneThreadSdlImage},
};
constexpr size_t kWayCount = std::size(kWays);

// Medians of `to` entered from `from`, the ways interleaved round by round so that
// the machine's load falls on all of them alike.
std::vector<double> measure(const char* from, const char* to) {
    std::vector<std::vector<double>> times(kWayCount);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t w = 0; w < kWayCount; ++w) {
            eng::textureCache().setDecoding(kWays[w].decoding);
            switchTo(from);
            times[w].push_back(switchTo(to));
        }
    }
    eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
    std::vector<double> out;
    for (auto& t : times) out.push_back(median(t));
    return out;
}

// Each way's median, and x_baseline: the baseline's median over the first way's.
void report(benchmark::State& state, const std::vector<double>& m) {
    for (size_t w = 0; w < kWayCount; ++w) state.counters[kWays[w].counter] = m[w];
    state.counters["x_baseline"] = m.back() / m.front();
}

void BM_SwitchToPacking(benchmark::State& state) {
    setUpGame();
    std::vector<double> m;
    for (auto _ : state) m = measure(kSelection, kPacking);
    report(state, m);
    eng::director().reset();
}
BENCHMARK(BM_SwitchToPacking)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SwitchToSelection(benchmark::State& state) {
    setUpGame();
    std::vector<double> m;
    for (auto _ : state) m = measure(kPacking, kSelection);
    report(state, m);
    eng::director().reset();
}
BENCHMARK(BM_SwitchToSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident memory now, in MB (Linux: the second field of /proc/self/statm, in pages).
double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Memory over 100 round trips: resident after the first ten and after all, and the
// process's peak; argument 0 the default decoding, 1 the baseline (run each alone,
// with --benchmark_filter, for a peak of its own).
void BM_MemoryOverRoundTrips(benchmark::State& state) {
    setUpGame();
    eng::textureCache().setDecoding(state.range(0) == 0 ? eng::PictureDecoding::Pooled
                                                        : eng::PictureDecoding::OneThreadSdlImage);
    double afterTen = 0, afterAll = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            switchTo(kSelection);
            switchTo(kPacking);
            if (i == 9) afterTen = residentMb();
        }
        afterAll = residentMb();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rss_after_10_mb"] = afterTen;
    state.counters["rss_after_100_mb"] = afterAll;
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
    eng::director().reset();
}
BENCHMARK(BM_MemoryOverRoundTrips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
