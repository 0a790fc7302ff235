// The director: scene switching, the fixed-step frame and the view.
#include "engine/director/director.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/scene.h"
#include "engine/director/main_queue.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/trace.h"

namespace eng {

// Runs the program one fixed-length frame at a time and owns the scene that is running. Replacing
// a scene only stores the target in next_; step() carries it out through switchScene() once the
// node updates are over, so a scene is not swapped out halfway through them. enter() and leave()
// make the life-cycle calls, and released_ keeps a departed scene alive until the switch is done.
// The rest converts between window pixels and design points, and ends or resets the program.
Director::Director() = default;

Director& director() {
    static Director d;
    return d;
}

// ---- scenes ----

void Director::enter(const std::shared_ptr<Scene>& scene, bool complete) {
    // Set before the observer and onEnter run, so both already find the new scene as the running
    // one.
    running_ = scene;
    if (sceneObserver_) sceneObserver_(*scene);
    scene->onEnter();
    if (complete) scene->onEnterTransitionDidFinish();
}

// Callers move running_ into the by-value parameter, so no scene is running while onExit and
// cleanup execute. The scene is parked in released_ instead of being freed here; step() drops it
// after the switch.
void Director::leave(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
    released_.push_back(std::move(scene));
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(std::move(scene));
        return;
    }
    enter(scene, true);
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    next_ = std::move(scene);
    fadeDuration_ = 0;
}

void Director::replaceSceneWithFade(std::shared_ptr<Scene> scene, double duration) {
    if (!scene) return;
    if (duration <= 0) {
        replaceScene(std::move(scene));
        return;
    }
    next_ = std::move(scene);
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeSwitched_ = false;
}

// Rises from 0 to 1 up to the switch, then falls back. For a 1 s fade, 0.25 s gives 0.25 / 0.5 =
// 0.5, and 0.75 s after the switch gives 1 - 0.25 / 0.5 = 0.5.
float Director::fadeBlackness() const {
    if (fadeDuration_ <= 0) return 0;
    double half = fadeDuration_ / 2;
    double k = fadeSwitched_ ? 1.0 - (fadeElapsed_ - half) / half : fadeElapsed_ / half;
    return static_cast<float>(std::clamp(k, 0.0, 1.0));
}

void Director::switchScene() {
    if (fadeDuration_ > 0) {
        fadeElapsed_ += interval_;
        double half = fadeDuration_ / 2;
        // Summing the interval leaves rounding errors, and the tolerance keeps them from delaying
        // the switch by a frame. At 1/30 s per frame, a 1 s fade switches on its 15th frame and
        // ends on its 30th.
        if (!fadeSwitched_ && fadeElapsed_ + 1e-6 >= half) {
            fadeSwitched_ = true;
            auto old = std::move(running_);
            // Copied, not moved: the end of the fade compares next_ with running_ before reporting
            // the entry as complete.
            auto incoming = next_;
            leave(std::move(old));
            enter(incoming, false);
        }
        if (fadeSwitched_ && fadeElapsed_ + 1e-6 >= fadeDuration_) {
            fadeDuration_ = 0;
            auto incoming = std::move(next_);
            if (incoming && incoming == running_) incoming->onEnterTransitionDidFinish();
        }
        return;
    }
    if (!next_) return;
    auto incoming = std::move(next_);
    leave(std::move(running_));
    enter(incoming, true);
}

// ---- frame ----

void Director::step() {
    // Lines of the last frame still held (a capture being written) go first; then the
    // finished frame's lines are written out.
    releaseHeldTrace();
    flushTrace();
    flushLog();
    if (!animating_ || ended_) return;
    inStep_ = true;
    ++frame_;
    mainQueue().drain();
    updateNodes();
    switchScene();
    // Release replaced scenes now, so only one scene is alive after the switch.
    released_.clear();
    settings().endFrame();
    for (auto& hook : endOfFrameHooks_) hook();
    inStep_ = false;
}

void Director::advance(double seconds) {
    auto frames = static_cast<long long>(std::llround(seconds / interval_));
    for (long long i = 0; i < frames && !ended_; ++i) step();
}

void Director::updateNodes() {
    // Nodes registered during this frame are reached too; their new actions
    // wait for the next frame by their start frame.
    for (size_t i = 0; i < active_.size(); ++i) {
        // The loop uses an index because an update may append to active_ and reallocate it. The
        // locked pointer keeps the node alive through its own update.
        if (auto node = active_[i].lock()) node->updateActions(interval_, frame_);
    }
    for (size_t i = 0; i < active_.size(); ++i) {
        if (auto node = active_[i].lock()) node->updateSchedules(interval_, frame_);
    }
    // Pruning waits until both passes are over, so their indices stay valid. A living node is told
    // that it left the list.
    std::erase_if(active_, [](const std::weak_ptr<Node>& w) {
        auto node = w.lock();
        if (!node) return true;
        if (node->hasActiveWork()) return false;
        node->activeListDropped();
        return true;
    });
}

void Director::stopAnimation() {
    animating_ = false;
    settings().flush();
}

// ---- view ----

void Director::setWindowSize(int widthPx, int heightPx) {
    // At least one pixel, so the view scales, which viewToDesign() divides by, cannot become zero
    // through an empty window.
    windowW_ = std::max(1, widthPx);
    windowH_ = std::max(1, heightPx);
}

// With a 1280x1920 window over a 640x960 design both scales are 2, so pixel (100, 1900) becomes
// point (50, 10).
Vec2 Director::viewToDesign(Vec2 px) const {
    return {px.x / viewScaleX(), (static_cast<float>(windowH_) - px.y) / viewScaleY()};
}

Vec2 Director::designToView(Vec2 p) const {
    return {p.x * viewScaleX(), static_cast<float>(windowH_) - p.y * viewScaleY()};
}

// ---- end ----

void Director::end(int status) {
    if (ended_) return;
    // Set before the hooks, so a hook that calls end() again returns at once and the first status
    // stands.
    ended_ = true;
    exitStatus_ = status;
    for (auto& hook : endHooks_) hook();
    settings().flush();
    releaseHeldTrace();
    flushTrace();
    flushLog();
    if (endHandler_) {
        endHandler_(status);
    } else {
        std::exit(status);
    }
}

void Director::reset() {
    releaseHeldTrace();
    if (running_) {
        if (running_->isRunning()) running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    next_.reset();
    released_.clear();
    fadeDuration_ = 0;
    fadeElapsed_ = 0;
    fadeSwitched_ = false;
    frame_ = 0;
    animating_ = true;
    ended_ = false;
    exitStatus_ = 0;
    for (auto& w : active_) {
        if (auto node = w.lock()) node->activeListDropped();
    }
    active_.clear();
    mainQueue().clear();
    eventDispatcher().removeAllListeners();
}

}  // namespace eng
