// What the program was started with, as far as game code may care: the promotion server
// and the phone side's advertisement settings. The host fills it before the launch hook.
#pragma once

#include <string>

namespace eng {

struct LaunchOptions {
    // scheme://host:port of the promotion server, no trailing "/"; empty = none, every
    // promotion request then fails at once.
    std::string promoServer;
    int bannerHeight = 100;          // window pixels
    bool noBanner = false;           // the banner never loads
    double interstitialSeconds = 3;  // how long an interstitial stays on screen
    bool headless = false;           // no window: nothing is shown, time runs as fast as it can
};

// The process's launch options.
LaunchOptions& launchOptions();

}  // namespace eng
