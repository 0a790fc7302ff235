// The phone side played by Java through a real JVM: the loop's phone port whose every
// call crosses JNI into the static methods of
// com.brindlefox.MarigoldTidewaterVoyage.AndroidNDKHelper (host/jni/java/...), while the
// game's messages reach Java through the engine's native registry (eng::jni). Used by the
// JNI library only; the desktop program keeps its C++ stand-in.
#pragma once

#include "host/phone_port.h"

namespace host {

class JavaPhoneSide : public PhonePort {
  public:
    static constexpr const char* kClassName =
        "com/brindlefox/MarigoldTidewaterVoyage/AndroidNDKHelper";
    static constexpr const char* kMethodName = "RecieveCppMessage";
    static constexpr const char* kSignature = "(Ljava/lang/String;)V";

    explicit JavaPhoneSide(PhoneSideOptions options);
    ~JavaPhoneSide() override;

    // The registry entry for "RecieveCppMessage", the Java side's options, and its
    // timers at the director's end of frame.
    void install() override;
    void deliver(const std::string& text) override;
    bool takesTouches() const override;
    void draw(eng::Renderer& renderer) const override;

  private:
    PhoneSideOptions options_;
};

}  // namespace host
