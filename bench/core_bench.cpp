// Frame cost of the engine core: 500 nodes with endless eased actions, and one
// touch dispatched through 50 listeners.
#include <benchmark/benchmark.h>

#include "engine/action/action.h"
#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/event/event_dispatcher.h"

namespace {

// The reset clears what an earlier benchmark left running. With 500 nodes neither remainder wraps,
// so they lie on the diagonal from (0, 0) to (499, 499).
std::shared_ptr<eng::Scene> busyScene(int nodes) {
    eng::director().reset();
    auto scene = eng::Scene::create();
    for (int i = 0; i < nodes; ++i) {
        auto n = eng::Node::create();
        n->setContentSize({64, 64});
        n->setPosition(static_cast<float>(i % 640), static_cast<float>(i % 960));
        // Each 1.6 s round undoes itself: the moves cancel out and the opacity returns to full, so
        // the nodes do not drift however many frames are measured.
        n->runAction(eng::forever(eng::sequence({
            eng::easeCubicInOut(eng::moveBy(0.5, {20, 10})),
            eng::fadeTo(0.3, 128),
            eng::easeBackOut(eng::moveBy(0.5, {-20, -10})),
            eng::fadeIn(0.3),
        })));
        scene->addChild(n);
    }
    eng::director().runWithScene(scene);
    return scene;
}

void BM_FrameWith500ActionNodes(benchmark::State& state) {
    auto scene = busyScene(500);
    for (auto _ : state) eng::director().step();
    state.SetLabel("time per frame");
    eng::director().reset();
}
BENCHMARK(BM_FrameWith500ActionNodes)->Unit(benchmark::kMillisecond);

void BM_TouchThrough50Listeners(benchmark::State& state) {
    auto scene = busyScene(500);
    std::vector<std::shared_ptr<eng::TouchListener>> listeners;
    for (int i = 0; i < 50; ++i) {
        auto l = eng::TouchListener::create();
        // Refusing the touch lets it go on to the next listener; a claim could end the walk early.
        l->onBegan = [](const eng::Touch&) { return false; };
        // The index reaches 490, so the scene needs at least 491 children.
        eng::eventDispatcher().addListener(l, scene->children()[static_cast<size_t>(i * 10)].get());
        listeners.push_back(l);
    }
    // The director is not stepped here, so the actions add nothing to the measured time.
    for (auto _ : state) {
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Began, 0, {320, 480});
    }
    eng::director().reset();
}
BENCHMARK(BM_TouchThrough50Listeners)->Unit(benchmark::kMicrosecond);

}  // namespace
