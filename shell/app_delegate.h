// The application object: the engine's hooks at launch, background and foreground.
#pragma once

#include <memory>
#include <span>

#include "engine/platform/app_delegate.h"

// The size of the design area, in points.
struct DesignSize {
    static constexpr float width = 640;
    static constexpr float height = 960;
};

class AppDelegate : public eng::AppDelegate {
  public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The asset search paths the game adds at launch, in order.
std::span<const char* const> gameSearchPaths();

// The native initialisation hook: logs its name under "main" and makes the
// application object.
std::unique_ptr<eng::AppDelegate> nativeApplicationInit();
