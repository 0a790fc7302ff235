// What the `voyage` loop needs of the phone side, whichever plays it: the desktop
// stand-in in C++ (host/phone_side) or the Java program through a real JVM (host/jni).
// The loop hands it scripted messages, asks it whether an advertisement covers the
// screen, and lets it draw its banner band and interstitial over the game.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {
class Renderer;
}

namespace host {

struct PhoneSideOptions {
    int bannerHeight = 100;          // window pixels, sent as the banner's height
    bool noBanner = false;           // no banner ever loads or shows
    double interstitialSeconds = 3;  // game seconds an interstitial stays up
};

class PhonePort {
  public:
    virtual ~PhonePort() = default;
    // Registers the platform method the game sends through and hooks the director's
    // end of frame, where answers that are due are handed to the game.
    virtual void install() = 0;
    // Hands one text to the game as the phone side would (traced as "recv").
    virtual void deliver(const std::string& text) = 0;
    // While an interstitial is up, no touch reaches the game.
    virtual bool takesTouches() const = 0;
    // Draws the banner band and the interstitial over the game (a renderer overlay).
    virtual void draw(eng::Renderer& renderer) const = 0;
};

// Makes the phone side for one run; empty means the desktop stand-in.
using PhoneFactory = std::function<std::unique_ptr<PhonePort>(const PhoneSideOptions&)>;

// The banner band (its height in window pixels, at the top) and the full-screen
// interstitial placeholder, as both phone sides draw them.
void drawPhoneOverlay(eng::Renderer& renderer, bool bannerVisible, int bannerHeight,
                      bool interstitialShowing);

}  // namespace host
