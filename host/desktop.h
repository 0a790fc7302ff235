// The `voyage` program's desktop side: its options, and the frame loop that runs the
// application object in an SDL2 window (paced at the frame rate, mouse as touch, Escape
// and Backspace as the back key) or headless (no window, as fast as it can).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/geometry.h"
#include "engine/event/event_dispatcher.h"

namespace eng {
class AppDelegate;
}

namespace host {

inline constexpr int kExitBadUsage = 2;
inline constexpr int kExitFailure = 1;
// Headless with neither --seconds nor --script: how long a run lasts, game seconds.
inline constexpr double kDefaultHeadlessSeconds = 10;

struct DesktopOptions {
    bool headless = false;
    bool realtime = false;  // pace headless frames like the window's
    int windowW = 720;      // pixels
    int windowH = 1280;
    std::string assets;  // asset root; empty = the built placeholder pack
    std::string data;    // writable directory; empty = the per-user default
    std::string promoServer;
    std::optional<double> seconds;  // stop after this much game time
    std::string script;
    std::string trace;
    int bannerHeight = 100;  // window pixels
    bool noBanner = false;
    double interstitialSeconds = 3;
    bool openUrls = false;
    bool demo = false;  // the built-in demo scene instead of the game
    std::string start;  // scene class to start at once the launch defaults are written
};

enum class ParseOutcome { Run, Help, BadUsage };

// Reads the command line; on BadUsage `error` holds one line without the program name.
ParseOutcome parseOptions(int argc, const char* const* argv, DesktopOptions& options,
                          std::string& error);
std::string usageText();

using AppFactory = std::function<std::unique_ptr<eng::AppDelegate>()>;

// Sets up the engine services, makes the application, runs its launch hook and the frame
// loop until the program ends; returns the exit status.
int runDesktop(const DesktopOptions& options, const AppFactory& makeApp);

}  // namespace host
