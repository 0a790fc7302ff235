// The phone side's stand-in: the platform class that receives the game's JSON messages
// (banner, interstitials, gallery) and answers through the game's exported entry point,
// on the main thread, a few frames later, as the phone's own side would.
//
//   message                   what the stand-in does
//   loadAdMobBanner           after kBannerAnswerFrames the banner band (h window pixels, at
//                             the top) is loaded and shows, and the answer is
//                             "returnFromBanner" {"bundleid": "<h>"} (never with --no-banner)
//   showAd / hideAd           shows / hides the loaded band (nothing before it has loaded)
//   requestAdMobInterstitial  after kAdReadyFrames: "returnFromAD"
//   loadAdMobInterstitial     full-screen placeholder that takes every touch for the
//                             interstitial time, then "onCloseReturn"
//   savePhoto                 copies <writable>/GalleryImageName.png to
//                             <writable>/gallery/photo-NNNN.png (next free number)
//   anything else             logged, ignored
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/phone_port.h"

namespace eng {
class Renderer;
struct NativeEnv;
struct NativeObject;
struct NativeString;
}  // namespace eng

// The game's exported entry point for the phone side's answers. The host carries a weak
// default that only logs, so the program links before the game defines it.
extern "C" void Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
    eng::NativeEnv* env, eng::NativeObject* caller, eng::NativeString* json);

namespace host {

class PhoneSide : public PhonePort {
  public:
    static constexpr int kBannerAnswerFrames = 10;  // frames from the request to the answer
    static constexpr int kAdReadyFrames = 15;       // frames to "prepare" an interstitial

    // Where answers go: by default the game's exported entry point.
    using AnswerSink = std::function<void(const std::string& json)>;

    explicit PhoneSide(PhoneSideOptions options = {});
    // Later messages to the platform method are logged and dropped.
    ~PhoneSide() override;
    PhoneSide(const PhoneSide&) = delete;
    PhoneSide& operator=(const PhoneSide&) = delete;

    // Registers the platform method in eng::nativeRegistry() and lets the director's
    // end-of-frame drive this stand-in's timers. One stand-in is current at a time.
    void install() override;
    void setAnswerSink(AnswerSink sink) { sink_ = std::move(sink); }

    // The platform method: one message from the game (traced as "send").
    void receive(const std::string& text);
    // Hands one text to the game as the phone side would (traced as "recv").
    void deliver(const std::string& text) override;
    // Once per frame, at the end of the director's step: runs the answers now due.
    void endFrame();

    bool bannerVisible() const { return bannerVisible_; }
    int bannerHeight() const { return options_.bannerHeight; }
    bool interstitialShowing() const { return interstitialShowing_; }
    // While an interstitial is up, no touch reaches the game.
    bool takesTouches() const override { return interstitialShowing_; }
    const PhoneSideOptions& options() const { return options_; }
    // Draws the banner band and the interstitial over the game (a renderer overlay).
    void draw(eng::Renderer& renderer) const override;
    // Answers waiting for their frame.
    size_t pendingAnswers() const { return timers_.size(); }

  private:
    struct Timer {
        uint64_t dueFrame;
        std::function<void()> fire;
    };
    void after(int frames, std::function<void()> fire);
    void answer(const char* name, const char* bundleid = nullptr);
    void setBanner(bool visible);
    void showInterstitial();
    void savePhoto();

    PhoneSideOptions options_;
    AnswerSink sink_;
    std::vector<Timer> timers_;
    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    bool interstitialShowing_ = false;
};

// The stand-in now installed, or null.
[[nodiscard]] PhoneSide* currentPhoneSide();

}  // namespace host
