// The application object: the game derives from it and the platform calls its hooks on
// the main thread (launch, background, foreground).
#pragma once

namespace eng {

class AppDelegate {
  public:
    virtual ~AppDelegate() = default;
    // Before any drawing surface exists: the colour, depth and stencil bits wanted.
    virtual void initGLContextAttrs() {}
    // The first scene is run from here; false ends the program with a failure.
    [[nodiscard]] virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

}  // namespace eng
