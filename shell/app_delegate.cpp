// Start-up: view, frame interval, design resolution, search paths, first scene.
#include "shell/app_delegate.h"

#include "engine/director/director.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "shell/policy.h"

namespace {
// Brings the game up through the engine's hooks and pauses it while it is in the background.
// Launch prepares the director step by step and ends by running the first scene, so whatever that
// scene relies on has to be set before it.
constexpr const char* kViewName = "thisGame";
constexpr double kFrameInterval = 1.0 / 30.0;  // seconds: 30 frames per second
constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds"};
}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const char* const> gameSearchPaths() {
    return kSearchPaths;
}

std::unique_ptr<eng::AppDelegate> nativeApplicationInit() {
    eng::logTagged("main", "nativeApplicationInit");
    return std::make_unique<AppDelegate>();
}

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    // red, green, blue, alpha, depth, stencil bits
    eng::director().setGLContextAttrs(eng::GLContextAttrs{8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = eng::director();
    // A view that already exists is kept.
    if (!director.hasView()) director.createView(kViewName);
    director.setFrameInterval(kFrameInterval);
    director.setDesignResolution({DesignSize::width, DesignSize::height});
    // Must precede the scene's creation below, so that its assets can be found in these folders.
    for (const char* path : kSearchPaths) eng::assetPaths().addSearchPath(path);
    director.runWithScene(Policy::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::director().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::director().startAnimation();
}
