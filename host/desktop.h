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
#include "engine/render/draw_backend.h"
#include "host/parental_gate.h"
#include "host/phone_port.h"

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
    bool demo = false;   // the built-in demo scene instead of the game
    std::string start;   // scene class to start at once the launch defaults are written
    std::string record;  // write the run's input here as a replayable script
    std::string tour;    // picture every scene into a contact sheet in this folder
    // Unset: ask in a window, pass headless (or wait for the script's answers, when it
    // has "gate" lines).
    std::optional<GateMode> parentalGate;
    // What draws the frames; GLES falls back to software, saying why, when it cannot.
    eng::RenderBackend renderer = eng::RenderBackend::Software;
};

enum class ParseOutcome { Run, Help, BadUsage };

// Reads the command line; on BadUsage `error` holds one line without the program name.
ParseOutcome parseOptions(int argc, const char* const* argv, DesktopOptions& options,
                          std::string& error);
std::string usageText();

using AppFactory = std::function<std::unique_ptr<eng::AppDelegate>()>;

// Sets up the engine services, makes the application, runs its launch hook and the frame
// loop until the program ends; returns the exit status. The phone side is the desktop
// stand-in unless `makePhone` makes another (the Java one through a JVM).
int runDesktop(const DesktopOptions& options, const AppFactory& makeApp,
               const PhoneFactory& makePhone = {});

// The whole `voyage` program on a command line: options, the check of --start, the run.
int voyageMain(int argc, const char* const* argv, const PhoneFactory& makePhone = {});

}  // namespace host
