// The `voyage` program: option parsing, engine set-up, and the frame loop in a window or
// headless, with the phone side's stand-in, scripts and the trace.
//
// In this file, in order:
//   options        number, window and server parsing, the gate mode, the recording header
//   the run        Run (window, renderer, phone side, gate, input, recorder), services
//   usage          usageText and parseOptions
//   running        openRenderer, launchApp, the frame loop and its pacer, tearDown,
//                  and runDesktop, which puts them in order
#include "host/desktop.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/director/main_queue.h"
#include "engine/event/event_dispatcher.h"
#include "engine/net/http_client.h"
#include "engine/platform/app_delegate.h"
#include "engine/platform/application.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/launch_options.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/temporary_files.h"
#include "engine/platform/trace.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "host/demo_app.h"
#include "host/input_router.h"
#include "host/parental_gate.h"
#include "host/phone_side.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/tour.h"
#include "host/trace_writer.h"
#include "shell/scene_registry.h"

#ifndef VOYAGE_DEFAULT_ASSET_DIR
// Used when the build names no asset folder. The path is relative, so it is looked up from the
// folder the program is started in.
#define VOYAGE_DEFAULT_ASSET_DIR "assets"
#endif

namespace host {
namespace fs = std::filesystem;
namespace {

constexpr const char* kWindowTitle = "Marigold Tidewater Voyage";
constexpr int kMaxWindowSide = 8192;           // pixels
constexpr int kMaxBannerHeight = 4096;         // pixels
constexpr double kTimeEpsilon = 1e-6;          // seconds
constexpr double kMaxLag = 0.25;               // seconds behind real time before pacing gives up
constexpr uint64_t kMaxTransferWaitMs = 1000;  // headless: real time to wait for a transfer
// Headless loop turns in a row without a frame (the game stopped its frame loop and no
// window event can restart it) before the run is ended.
constexpr int kMaxIdleTurns = 100000;

// Headless: until the transfers under way are over (their answers queued), for at
// most kMaxTransferWaitMs of real time. Each transfer is waited for only that long after
// its start, so a server that never answers costs it once, not on every frame until the
// transfer's own limit (a 3-second run took 30 s).
// ---- options ----

void waitForTransfers() {
    eng::waitForYoungTransfers(std::chrono::milliseconds(kMaxTransferWaitMs));
}

// The whole text must be one decimal number. strtol stops at the first character it can't use, so
// "12a" leaves `end` on the "a" and is refused. The empty text is refused up front because strtol
// would return 0 with `end` on the terminator, which looks like success. `out` may be overwritten
// even when the result is false.
bool parseInt(const char* text, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// strtod also reads "inf" and "nan", and turns "1e999" into infinity; the isfinite test refuses
// them all. Zero passes here, so an option that needs more than zero has to test that itself.
// `out` may be changed on failure too.
bool parseSeconds(const char* text, double& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    return *end == '\0' && std::isfinite(out) && out >= 0;
}

// Splits at the first "x": "720x1280" gives "720" and "1280". A second "x", as in "1x2x3", leaves
// "2x3" for the height, which parseInt refuses. `w` and `h` are written once both sides have
// passed, so a bad size leaves the old one in place.
bool parseWindow(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    long lw = 0, lh = 0;
    if (!parseInt(text.substr(0, x).c_str(), lw) || !parseInt(text.substr(x + 1).c_str(), lh))
        return false;
    // Checked while the values are still long, so the casts to int below cannot cut anything off.
    if (lw < 1 || lh < 1 || lw > kMaxWindowSide || lh > kMaxWindowSide) return false;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

// "scheme://host:port" with an http or https scheme, a host and a port; trailing "/" dropped.
// Nothing else: the address is put in front of fixed paths, so a path or query would change
// what the game fetches.
bool parsePromoServer(std::string url, std::string& out) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else {
        return false;
    }
    // The last colon divides host from port, so an IPv6 address in brackets works: "[::1]:8080"
    // gives the host "[::1]" and the port 8080. A colon in first place means there is no host.
    auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string hostPart = rest.substr(0, colon);
    long port = 0;
    if (!parseInt(rest.substr(colon + 1).c_str(), port) || port < 1 || port > 65535) return false;
    for (unsigned char c : hostPart) {
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':'))
            return false;
    }
    // Stored with its scheme and without the trailing slashes, ready for a path that starts with
    // "/".
    out = url;
    return true;
}

// The order is the rule: a mode given on the command line wins, then a script with gate lines,
// then the default for the kind of run. With `--parental-gate pass`, for example, the script's
// gate lines do not change the mode.
GateMode gateModeFor(const DesktopOptions& o, const Script& script) {
    if (o.parentalGate) return *o.parentalGate;
    if (script.answersGates()) return GateMode::Script;
    return o.headless ? GateMode::Pass : GateMode::Ask;
}

// Gives the word that `--parental-gate` takes when a recording is replayed, not a name for
// display: Ask leaves the switch together with Script and comes out as "script".
const char* gateModeName(GateMode mode) {
    switch (mode) {
        case GateMode::Pass:
            return "pass";
        case GateMode::Fail:
            return "fail";
        case GateMode::Off:
            return "off";
        case GateMode::Ask:
        case GateMode::Script:
            break;
    }
    return "script";
}

// The options a recording must be replayed with, for its header. A gate answered in the
// window is recorded, so its replay waits for the recorded answers.
std::string recordingHeader(const DesktopOptions& o, GateMode gate) {
    // The window size is written even when it is the default, because touches are recorded in
    // window pixels and mean another design point at another size. `--seconds` is left out:
    // Run::quit puts the end of the run into the recording itself.
    std::string args = "--window " + std::to_string(o.windowW) + "x" + std::to_string(o.windowH);
    args += " --banner-height " + std::to_string(o.bannerHeight);
    if (o.noBanner) args += " --no-banner";
    char seconds[32];
    // "%g" keeps the number short: 3 is written as "3" and 2.5 as "2.5". It gives at most six
    // significant digits, so the buffer has room to spare.
    std::snprintf(seconds, sizeof seconds, "%g", o.interstitialSeconds);
    args += std::string(" --interstitial-seconds ") + seconds;
    if (!o.start.empty()) args += " --start " + o.start;
    if (o.demo) args += " --demo";
    if (!o.promoServer.empty()) args += " --promo-server " + o.promoServer;
    args += std::string(" --parental-gate ") + gateModeName(gate);
    return "recorded by voyage --record; replay with --script and a fresh --data folder:\n"
           "  voyage --headless " +
           args + " --script THIS_FILE";
}

// Everything one run holds; the loop's input paths share it.
// ---- the run ----

struct Run {
    const DesktopOptions& options;
    std::unique_ptr<PhonePort> phone;
    ParentalGate gate;
    Recorder recorder;
    std::unique_ptr<eng::AppDelegate> app;
    std::unique_ptr<eng::Renderer> renderer;
    SDL_Window* window = nullptr;
    bool stop = false;
    int status = 0;
    std::unique_ptr<InputRouter> input;
    bool inBackground = false;
    // Seconds spent in the background: the script's clock runs on there, game time not.
    double backgroundSeconds = 0;

    Run(const DesktopOptions& o, GateMode gateMode, const PhoneFactory& makePhone)
        : options(o), gate(gateMode) {
        PhoneSideOptions phoneOptions{o.bannerHeight, o.noBanner, o.interstitialSeconds};
        if (makePhone) phone = makePhone(phoneOptions);
        if (!phone) phone = std::make_unique<PhoneSide>(phoneOptions);
        input = std::make_unique<InputRouter>(*phone, gate, recorder);
    }

    // The end of the run asked by its input (the window closed, the script's quit, the
    // run's length reached), recorded so a replay ends on the same frame. The game's own
    // end (the exit dialog) is not input: its replay ends it by itself.
    void quit() {
        // `stop` is not set here. The director's end handler does that, so this way out and the
        // game's own go through the same place.
        recorder.quit();
        eng::director().end(0);
    }

    void background(bool toBackground) {
        // Repeats are dropped, so the application and the recording see background and foreground
        // by turns, starting with background. Before the application exists there is nobody to
        // tell.
        if (toBackground == inBackground || !app) return;
        recorder.app(toBackground);
        inBackground = toBackground;
        eng::trace("app", {{"state", toBackground ? "background" : "foreground"}});
        if (toBackground) {
            app->applicationDidEnterBackground();
        } else {
            app->applicationWillEnterForeground();
        }
    }

    void pollWindowEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (input->windowEvent(e)) continue;
            if (e.type == SDL_QUIT) quit();
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) background(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) background(false);
            }
        }
    }

    ScriptHost scriptHost() {
        ScriptHost h;
        h.touch = [this](eng::TouchPhase p, eng::Vec2 px) { input->touch(p, px); };
        h.key = [this](eng::KeyCode k, bool released) { input->key(k, released); };
        h.shot = [](const std::string& path, std::function<void(bool)> done) {
            // Relative to the current folder, as a person typing the script expects (the
            // engine's capture would put a relative name into the writable folder).
            std::error_code ec;
            fs::path full = fs::absolute(path, ec);
            eng::captureShown(ec ? path : full.string(),
                              [done](bool ok, const std::string&) { done(ok); });
        };
        h.platform = [this](const std::string& text) {
            recorder.platform(text);
            phone->deliver(text);
        };
        h.quit = [this] { quit(); };
        h.gate = [this](bool pass) { return gate.answer(pass); };
        h.app = [this](bool toBackground) { background(toBackground); };
        h.clock = [this] { return eng::director().time() + backgroundSeconds; };
        h.inBackground = [this] { return inBackground; };
        return h;
    }
};

// The program's window; for GLES made for an OpenGL ES 2 context (through EGL where
// SDL can, the driver a headless run uses). When SDL can make no OpenGL window at all,
// a plain one, and `renderer` is set to software with one log line saying why.
SDL_Window* openWindow(const DesktopOptions& o, eng::RenderBackend& renderer) {
    renderer = o.renderer;
    if (o.renderer == eng::RenderBackend::Gles) {
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (SDL_Window* w =
                SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 o.windowW, o.windowH, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL)) {
            return w;
        }
        eng::log(
            "renderer: no GLES context for the window (no OpenGL window: %s); drawing in "
            "software",
            SDL_GetError());
        renderer = eng::RenderBackend::Software;
    }
    return SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.windowW,
                            o.windowH, SDL_WINDOW_SHOWN);
}

// The engine services the application expects before its launch hook.
bool setUpServices(const DesktopOptions& o, std::string& error) {
    std::string assets = o.assets.empty() ? VOYAGE_DEFAULT_ASSET_DIR : o.assets;
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        error = "no asset folder " + assets +
                (o.assets.empty() ? " (build the assets target first)" : "");
        return false;
    }
    eng::assetPaths().setRoot(assets);
    if (!o.data.empty() && !eng::application().setWritableDirectory(o.data)) {
        error = "cannot create the data folder " + o.data;
        return false;
    }
    eng::application().setLaunchUrls(o.openUrls);
    // What a killed run left half-made under our temporary names goes before anything
    // writes there again.
    eng::removeLeftoverTemporaries(eng::application().writableDirectory());
    eng::settings().open(eng::application().writableDirectory() + "settings.json");

    eng::LaunchOptions& launch = eng::launchOptions();
    launch.promoServer = o.promoServer;
    launch.bannerHeight = o.bannerHeight;
    launch.noBanner = o.noBanner;
    launch.interstitialSeconds = o.interstitialSeconds;
    launch.headless = o.headless;
    return true;
}

}  // namespace

// ---- usage ----

std::string usageText() {
    return "usage: voyage [options]\n"
           "\n"
           "Runs Marigold Tidewater Voyage in a window, or headless, with a desktop stand-in\n"
           "for the phone's side (banner, interstitials, photo gallery).\n"
           "\n"
           "options:\n"
           "  --headless                no window; frames run as fast as they can (a frame waits\n"
           "                            for the network transfers under way, so answers arrive\n"
           "                            on the next frame; each transfer is waited for up to\n"
           "                            1 s after its start, once: a server that never answers\n"
           "                            costs 1 s, not 1 s a frame). Ends after\n"
           "                            --seconds, else when the script has finished, else\n"
           "                            after 10 s of game time\n"
           "  --realtime                headless, but paced at 30 frames per second of real\n"
           "                            time, so network answers arrive as in a window\n"
           "  --window WxH              window size in pixels (default 720x1280); headless\n"
           "                            too, for the touch conversion and screenshots\n"
           "  --assets DIR              asset folder (default: the built placeholder pack)\n"
           "  --data DIR                writable folder: settings.json, captures, gallery/\n"
           "                            (default: " +
           eng::Application::defaultWritableDirectory() +
           ";\n"
           "                            settings such as \"bannerAllowed\" persist there)\n"
           "  --promo-server URL        promotion server, http://HOST:PORT or https://HOST:PORT;\n"
           "                            without it every promotion request fails at once\n"
           "  --seconds N               stop after N seconds of game time\n"
           "  --script FILE             JSON lines of input to play (tap, drag, rub, touch,\n"
           "                            key, shot, platform, app, gate, quit; timed by\n"
           "                            \"at\" or \"after\"; the guide: docs/scripts.md)\n"
           "  --trace FILE              write JSON lines of what the game did\n"
           "  --banner-height N         banner height in window pixels (default 100)\n"
           "  --no-banner               the banner never loads or shows\n"
           "  --interstitial-seconds S  how long an interstitial stays up (default 3)\n"
           "  --open-urls               really open store and web links (xdg-open); by\n"
           "                            default they are only logged and traced\n"
           "  --demo                    run the built-in demo scene instead of the game\n"
           "  --start CLASS             start at the scene CLASS (e.g. GamePlaySceneFacespa)\n"
           "                            once the launch defaults are written, skipping the\n"
           "                            logo and the menus; a wrong name lists the scenes\n"
           "  --record FILE             write the run's input (window or script) as a script\n"
           "                            that --script replays to the same trace, frame for\n"
           "                            frame (replay with the same options, a fresh --data)\n"
           "  --tour DIR                picture every scene the run visits: DIR/sheet.png (a\n"
           "                            labelled contact sheet), DIR/tiles.json and, without\n"
           "                            --trace, DIR/trace.jsonl (tools/tour.sh: the trip)\n"
           "  --renderer NAME           what draws the frames: software (the default) or gles\n"
           "                            (OpenGL ES 2: in a window through SDL's GL context,\n"
           "                            headless through EGL with no display); without a\n"
           "                            GLES context it draws in software, saying why\n"
           "  --parental-gate MODE      before a link leaves the game: pass, fail, off, ask\n"
           "                            (a grown-up's task in the window) or script (the\n"
           "                            script's \"gate\" lines answer); default ask in a\n"
           "                            window, pass headless, script when it has gate lines\n"
           "  --help                    this text\n"
           "\n"
           "In a window the mouse is the finger and Escape or Backspace the back key.\n"
           "Exit status: 0 after a normal end, 2 for a bad option or an unreadable script.\n";
}

ParseOutcome parseOptions(int argc, const char* const* argv, DesktopOptions& o,
                          std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = nullptr;
        auto need = [&](const char* what) {
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto bad = [&](const char* what) {
            error = arg + " needs " + what + ", not \"" + value + "\"";
            return ParseOutcome::BadUsage;
        };
        if (arg == "--help" || arg == "-h") return ParseOutcome::Help;
        if (arg == "--realtime") {
            o.realtime = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--no-banner") {
            o.noBanner = true;
        } else if (arg == "--open-urls") {
            o.openUrls = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--window") {
            if (!need("a size WxH")) return ParseOutcome::BadUsage;
            if (!parseWindow(value, o.windowW, o.windowH)) return bad("a size WxH (1 to 8192)");
        } else if (arg == "--assets" || arg == "--data" || arg == "--script" || arg == "--trace" ||
                   arg == "--record" || arg == "--tour") {
            if (!need("a path")) return ParseOutcome::BadUsage;
            if (!*value) return bad("a path");
            (arg == "--assets"   ? o.assets
             : arg == "--data"   ? o.data
             : arg == "--script" ? o.script
             : arg == "--record" ? o.record
             : arg == "--tour"   ? o.tour
                                 : o.trace) = value;
        } else if (arg == "--parental-gate") {
            if (!need("pass, fail, off, ask or script")) return ParseOutcome::BadUsage;
            GateMode mode;
            if (!parseGateMode(value, mode)) return bad("pass, fail, off, ask or script");
            o.parentalGate = mode;
        } else if (arg == "--renderer") {
            if (!need("software or gles")) return ParseOutcome::BadUsage;
            if (!eng::parseRenderBackend(value, o.renderer)) return bad("software or gles");
        } else if (arg == "--start") {
            if (!need("a scene class name")) return ParseOutcome::BadUsage;
            if (!*value) return bad("a scene class name");
            o.start = value;
        } else if (arg == "--promo-server") {
            if (!need("a URL")) return ParseOutcome::BadUsage;
            if (!parsePromoServer(value, o.promoServer))
                return bad("http://HOST:PORT or https://HOST:PORT");
        } else if (arg == "--seconds") {
            double s = 0;
            if (!need("a number of seconds")) return ParseOutcome::BadUsage;
            if (!parseSeconds(value, s) || s <= 0) return bad("a number of seconds above 0");
            o.seconds = s;
        } else if (arg == "--banner-height") {
            long h = 0;
            if (!need("a height in pixels")) return ParseOutcome::BadUsage;
            if (!parseInt(value, h) || h < 0 || h > kMaxBannerHeight)
                return bad("a height in pixels (0 to 4096)");
            o.bannerHeight = static_cast<int>(h);
        } else if (arg == "--interstitial-seconds") {
            if (!need("a number of seconds")) return ParseOutcome::BadUsage;
            if (!parseSeconds(value, o.interstitialSeconds)) return bad("seconds, 0 or more");
        } else {
            error = "unknown option \"" + arg + "\"";
            return ParseOutcome::BadUsage;
        }
    }
    return ParseOutcome::Run;
}

// ---- running ----

namespace {

// The window or the headless canvas, and the renderer over it; false (said on standard
// error) when there is none.
bool openRenderer(Run& run, const DesktopOptions& options) {
    if (options.headless) {
        run.renderer =
            eng::Renderer::createHeadless(options.windowW, options.windowH, options.renderer);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "voyage: cannot start the video system: %s (try --headless)\n",
                         SDL_GetError());
            return false;
        }
        eng::RenderBackend backend = options.renderer;
        run.window = openWindow(options, backend);
        if (!run.window) {
            std::fprintf(stderr, "voyage: cannot open a %dx%d window: %s (try --headless)\n",
                         options.windowW, options.windowH, SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        run.renderer = eng::Renderer::createForWindow(run.window, backend);
    }
    if (!run.renderer) {
        std::fprintf(stderr, "voyage: cannot make a renderer\n");
        if (run.window) SDL_DestroyWindow(run.window);
        return false;
    }
    return true;
}

// The application object and its launch; a failure ends the run at its first frame.
void launchApp(Run& run, const DesktopOptions& options, const AppFactory& makeApp) {
    if (options.demo) {
        run.app = std::make_unique<DemoApp>();
    } else {
        run.app = makeApp();
    }
    if (!run.app) {
        eng::log("voyage: no application object");
        eng::director().end(kExitFailure);
        return;
    }
    run.app->initGLContextAttrs();
    if (!run.app->applicationDidFinishLaunching()) {
        eng::log("voyage: the application's launch failed");
        eng::director().end(kExitFailure);
    }
    // The launch scene has written the per-launch defaults; the chosen scene takes
    // over before the first frame.
    if (!options.start.empty()) eng::director().replaceScene(createSceneByName(options.start));
}

// Real-time pacing at the frame interval; after a long stall it starts afresh rather
// than racing to catch up.
class Pacer {
  public:
    void wait() {
        const double interval = eng::director().frameInterval();
        deadline_ += static_cast<uint64_t>(interval * static_cast<double>(ticksPerSecond_));
        const uint64_t t = SDL_GetPerformanceCounter();
        if (t < deadline_) {
            SDL_Delay(static_cast<Uint32>((deadline_ - t) * 1000 / ticksPerSecond_));
            return;
        }
        if (t - deadline_ > static_cast<uint64_t>(kMaxLag * ticksPerSecond_)) deadline_ = t;
#ifdef __EMSCRIPTEN__
        // In a page the canvas shows the frame and input arrives only while the loop
        // waits, so a late frame still gives the browser its turn.
        SDL_Delay(0);
#endif
    }

  private:
    const uint64_t ticksPerSecond_ = SDL_GetPerformanceFrequency();
    uint64_t deadline_ = SDL_GetPerformanceCounter();
};

// The frame loop, until the game ends, the script is done or the time is up.
void runFrames(Run& run, const DesktopOptions& options, Script* script, Tour* tour) {
    std::optional<double> endAt = options.seconds;
    if (options.headless && !endAt && !script) endAt = kDefaultHeadlessSeconds;
    ScriptHost scriptHost = run.scriptHost();
    Pacer pacer;
    int idleTurns = 0;

    while (!run.stop) {
        if (run.window) run.pollWindowEvents();
        if (run.stop) break;
        if (script) script->beforeFrame(scriptHost);
        if (run.stop) break;
        // Unpaced, the game would outrun the network by thousands of frames; waiting
        // for the transfers under way makes their answers arrive on the frame after
        // the request, whatever the machine. A slow peer costs real time, not frames.
        if (options.headless && !options.realtime) waitForTransfers();
        uint64_t before = eng::director().frame();
        // A turn in the background is a frame of the script's clock, not of the game's.
        if (run.inBackground) run.backgroundSeconds += eng::director().frameInterval();
        eng::director().step();  // the stand-in's answers run at its end
        run.input->cancelTouchUnderOverlay();
        if (tour) run.renderer->setAlwaysDraw(tour->wantsFrame());
        run.renderer->drawFrame();
        if (tour) tour->frameDrawn(*run.renderer);
        if (run.stop) break;

        const double now = eng::director().time();
        if (endAt && now + kTimeEpsilon >= *endAt) {
            run.quit();
        } else if (options.headless && !options.seconds && script && script->finished()) {
            run.quit();
        }
        // In the background the script may still have a foreground to come.
        const bool waitingForForeground = run.inBackground && script && !script->finished();
        if (options.headless && !waitingForForeground) {
            idleTurns = eng::director().frame() == before ? idleTurns + 1 : 0;
            if (idleTurns > kMaxIdleTurns) {
                eng::log(
                    "voyage: the frame loop is stopped and nothing can restart it headless; "
                    "ending");
                eng::director().end(kExitFailure);
            }
        }
        if (!options.headless || options.realtime) pacer.wait();
    }
}

// Teardown: the game's objects go while the engine still stands.
void tearDown(Run& run) {
    eng::settings().flush();
    eng::HttpClient::destroyInstance();
    // The promotion catalogue's downloader lives as long as the process; its thread goes now.
    eng::stopTransferWorkers();
    eng::director().reset();
    eng::mainQueue().clear();
    eng::clearCaptures();
    run.app.reset();
    eng::audio().shutdown();
    run.renderer.reset();
    if (run.window) {
        SDL_DestroyWindow(run.window);
        // All of SDL: its desktop helpers (D-Bus and the like) go only with SDL_Quit.
        SDL_Quit();
    }
}

}  // namespace

int runDesktop(const DesktopOptions& options, const AppFactory& makeApp,
               const PhoneFactory& makePhone) {
    auto usageError = [](const std::string& what) {
        std::fprintf(stderr, "voyage: %s\n", what.c_str());
        return kExitBadUsage;
    };

    Script script;
    bool haveScript = !options.script.empty();
    std::string error;
    if (haveScript && !script.load(options.script, error)) return usageError(error);

    std::unique_ptr<Tour> tour;
    std::string tracePath = options.trace;
    if (!options.tour.empty()) {
        std::error_code ec;
        fs::create_directories(options.tour, ec);
        if (!fs::is_directory(options.tour, ec))
            return usageError("cannot make the tour folder " + options.tour);
        tour = std::make_unique<Tour>(options.tour);
        if (tracePath.empty()) tracePath = (fs::path(options.tour) / "trace.jsonl").string();
    }
    TraceWriter traceWriter;
    if (!tracePath.empty() && !traceWriter.open(tracePath, error)) {
        return usageError(error);
    }
    traceSceneSwitches([t = tour.get()](const std::string& scene) {
        if (t) t->sceneEntered(scene);
    });
    if (!setUpServices(options, error)) return usageError(error);

    const GateMode gateMode = gateModeFor(options, script);
    Run run(options, gateMode, makePhone);
    if (!options.record.empty() &&
        !run.recorder.open(options.record, recordingHeader(options, gateMode), error)) {
        return usageError(error);
    }
    run.gate.setAnswerObserver([&run](bool passed) { run.recorder.gate(passed); });
    run.gate.install();
    eng::director().reset();
    eng::clearCaptures();
    eng::director().setWindowSize(options.windowW, options.windowH);
    eng::director().setEndHandler([&run](int status) {
        eng::trace("exit", {{"status", status}});
        run.status = status;
        run.stop = true;
    });
    run.phone->install();

    if (!openRenderer(run, options)) return kExitFailure;
    run.renderer->addOverlay([&run](eng::Renderer& r) {
        run.phone->draw(r);
        run.gate.draw(r);
    });
    eng::audio().init(!options.headless);
    launchApp(run, options, makeApp);

    runFrames(run, options, haveScript ? &script : nullptr, tour.get());

    if (tour && !tour->write(error)) {
        std::fprintf(stderr, "voyage: %s\n", error.c_str());
        if (run.status == 0) run.status = kExitFailure;
    }
    run.recorder.close();
    tearDown(run);
    traceWriter.close();
    return run.status;
}

}  // namespace host
