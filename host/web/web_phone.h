// The phone side played by the page's JavaScript (host/web/site/phone.js): the loop's phone
// port whose every call goes to the page's `voyagePhone` object, while the game's messages
// reach it through the engine's native registry. It plays the desktop stand-in's part
// message for message and frame for frame, so a run in the page writes the desktop
// program's trace; the page adds what a browser can do (the photo as a download).
#pragma once

#include "host/phone_port.h"

namespace host {

class WebPhoneSide : public PhonePort {
  public:
    explicit WebPhoneSide(PhoneSideOptions options);
    ~WebPhoneSide() override;

    // The registry entry for "RecieveCppMessage", the page side's options, and its
    // timers at the director's end of frame.
    void install() override;
    void deliver(const std::string& text) override;
    bool takesTouches() const override;
    void draw(eng::Renderer& renderer) const override;

  private:
    PhoneSideOptions options_;
};

}  // namespace host
