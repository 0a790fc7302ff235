// The phone side played by Java through a real JVM: the loop's phone port whose every
// call crosses JNI into the static methods of
// com.brindlefox.MarigoldTidewaterVoyage.AndroidNDKHelper (host/jni/java/...), while the
// game's messages reach Java through the engine's native registry (eng::jni). Used by the
// JNI library only; the desktop program keeps its C++ stand-in.
#pragma once

#include <jni.h>

#include "host/phone_port.h"

namespace host {

class JavaPhoneSide : public PhonePort {
  public:
    // Looks up the class and every static method this side calls (JNI_OnLoad, where the
    // app's class loader is searched); false, each missing one logged, when any is missing.
    static bool bindJavaMethods(JNIEnv* env);

    // From any thread: the running game ends at the end of its next frame (the director's
    // end, status 0); cleared when a game starts.
    static void requestEnd();
    static void clearEndRequest();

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
