// The director: the one running scene, the fixed-step clock, the design
// resolution and the view, the frame loop's stop and start, and the end of the
// program. Everything runs on the main thread.
//
// One frame (`step()`): the clock advances by the frame interval; the main-thread
// queue is drained; all actions of running nodes advance, then all schedules; a
// requested scene switch happens and the old scene is released; end-of-frame
// hooks run (the settings store writes here).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

class Node;
class Scene;

// Colour, depth and stencil bits the game asks of its view.
struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Director {
  public:
    Director();

    // Scenes.
    void runWithScene(std::shared_ptr<Scene> scene);
    // The switch happens at the end of the current frame (or of the next frame
    // when called between frames).
    void replaceScene(std::shared_ptr<Scene> scene);
    // The old scene fades to black in the first half, the new one enters at the
    // switch and fades in; its entry completes at the end of the fade.
    void replaceSceneWithFade(std::shared_ptr<Scene> scene, double duration);
    Scene* runningScene() const { return running_.get(); }
    std::shared_ptr<Scene> runningSceneShared() const { return running_; }
    bool isInTransition() const { return fadeDuration_ > 0; }
    // 0 = no black, 1 = fully black; for drawing a running fade.
    float fadeBlackness() const;
    // Called when a scene enters (becomes the running scene).
    void setSceneObserver(std::function<void(Scene&)> observer) {
        sceneObserver_ = std::move(observer);
    }

    // Clock.
    double frameInterval() const { return interval_; }
    void setFrameInterval(double seconds) { interval_ = seconds; }
    uint64_t frame() const { return frame_; }
    // Game time in seconds: frames times the interval.
    double time() const { return static_cast<double>(frame_) * interval_; }
    void step();
    // Steps as many frames as fit in `seconds` (rounded to the nearest frame).
    void advance(double seconds);
    void addEndOfFrameHook(std::function<void()> hook) {
        endOfFrameHooks_.push_back(std::move(hook));
    }

    // Frame loop stop/start (background/foreground): while stopped, step() does nothing.
    // Stopping also writes pending settings, as the program may not come back.
    void stopAnimation();
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    void setGLContextAttrs(const GLContextAttrs& attrs) { glAttrs_ = attrs; }
    const GLContextAttrs& glContextAttrs() const { return glAttrs_; }

    // The view the game draws into, by name; the host shows it (a window title).
    bool hasView() const { return !viewName_.empty(); }
    void createView(std::string name) { viewName_ = std::move(name); }
    const std::string& viewName() const { return viewName_; }

    // View: the design area is stretched to the window in both directions.
    void setDesignResolution(Size design) { design_ = design; }
    Size designSize() const { return design_; }
    Size visibleSize() const { return design_; }
    Vec2 visibleOrigin() const { return {0, 0}; }
    void setWindowSize(int widthPx, int heightPx);
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    float viewScaleX() const { return static_cast<float>(windowW_) / design_.width; }
    float viewScaleY() const { return static_cast<float>(windowH_) / design_.height; }
    // Window pixels (origin top left, y down) to design points (origin bottom left).
    Vec2 viewToDesign(Vec2 px) const;
    Vec2 designToView(Vec2 point) const;

    // End of program: hooks, then the end handler (default: exit the process).
    void end(int status = 0);
    void setEndHandler(std::function<void(int)> handler) { endHandler_ = std::move(handler); }
    void addEndHook(std::function<void()> hook) { endHooks_.push_back(std::move(hook)); }
    bool hasEnded() const { return ended_; }
    int exitStatus() const { return exitStatus_; }

    // Nodes with actions or schedules register here to be updated each frame.
    void addActiveNode(std::weak_ptr<Node> node) { active_.push_back(std::move(node)); }

    // Back to a fresh state: no scene, frame 0, no listeners, default view. For tests
    // and for starting the program.
    void reset();

  private:
    void updateNodes();
    void switchScene();
    void enter(const std::shared_ptr<Scene>& scene, bool complete);
    void leave(std::shared_ptr<Scene> scene);

    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    std::vector<std::shared_ptr<Scene>> released_;
    std::function<void(Scene&)> sceneObserver_;
    double fadeDuration_ = 0;
    double fadeElapsed_ = 0;
    bool fadeSwitched_ = false;

    double interval_ = 1.0 / 30.0;
    uint64_t frame_ = 0;
    bool animating_ = true;
    bool inStep_ = false;

    std::string viewName_;
    GLContextAttrs glAttrs_;
    Size design_{640, 960};
    int windowW_ = 640;
    int windowH_ = 960;

    std::function<void(int)> endHandler_;
    std::vector<std::function<void()>> endHooks_;
    std::vector<std::function<void()>> endOfFrameHooks_;
    bool ended_ = false;
    int exitStatus_ = 0;

    std::vector<std::weak_ptr<Node>> active_;
};

// The process's director.
Director& director();

}  // namespace eng
