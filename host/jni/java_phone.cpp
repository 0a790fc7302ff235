// The Java phone side's port: each call is one static Java method through JNI.
#include "host/jni/java_phone.h"

#include <jni.h>

#include <atomic>

#include "engine/director/director.h"
#include "engine/platform/jni/java_bridge.h"
#include "engine/platform/log.h"
#include "shell/ndk_helper.h"

namespace host {
namespace {

JavaPhoneSide* g_current = nullptr;
std::atomic<bool> g_endRequested{false};

constexpr const char* kInstallSignature = "(IZD)V";

bool callBoolean(const char* name) {
    return eng::jni::callStaticBoolean(kNDKPlatformClass, name, "()Z");
}

}  // namespace

bool JavaPhoneSide::bindJavaMethods(JNIEnv* env) {
    return eng::jni::bindStaticMethods(env, kNDKPlatformClass,
                                       {
                                           {kNDKPlatformMethod, kNDKPlatformSignature},
                                           {"deliver", kNDKPlatformSignature},
                                           {"install", kInstallSignature},
                                           {"endFrame", "()V"},
                                           {"takesTouches", "()Z"},
                                           {"bannerVisible", "()Z"},
                                           {"interstitialShowing", "()Z"},
                                       });
}

void JavaPhoneSide::requestEnd() {
    g_endRequested.store(true);
}

void JavaPhoneSide::clearEndRequest() {
    g_endRequested.store(false);
}

JavaPhoneSide::JavaPhoneSide(PhoneSideOptions options) : options_(options) {}

JavaPhoneSide::~JavaPhoneSide() {
    if (g_current == this) g_current = nullptr;
}

void JavaPhoneSide::install() {
    g_current = this;
    eng::jni::registerJavaMethod(kNDKPlatformClass, kNDKPlatformMethod, kNDKPlatformSignature);
    jvalue args[3];
    args[0].i = static_cast<jint>(options_.bannerHeight);
    args[1].z = static_cast<jboolean>(options_.noBanner);
    args[2].d = options_.interstitialSeconds;
    eng::jni::callStaticVoid(kNDKPlatformClass, "install", kInstallSignature, args);
    // The director's hooks cannot be taken back, so the one hook goes through the
    // current port; on a phone the Java side posts its answers to the GL thread, which
    // runs them between frames: here, at the end of each.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        eng::director().addEndOfFrameHook([] {
            if (!g_current) return;
            eng::jni::callStaticVoid(kNDKPlatformClass, "endFrame", "()V");
            if (g_endRequested.exchange(false)) {
                eng::log("jni: the game ends: the Java side is going away");
                eng::director().end(0);
            }
        });
    }
}

void JavaPhoneSide::deliver(const std::string& text) {
    eng::jni::callStaticStringMethod(kNDKPlatformClass, "deliver", kNDKPlatformSignature, text);
}

bool JavaPhoneSide::takesTouches() const {
    return callBoolean("takesTouches");
}

void JavaPhoneSide::draw(eng::Renderer& renderer) const {
    drawPhoneOverlay(renderer, callBoolean("bannerVisible"), options_.bannerHeight,
                     callBoolean("interstitialShowing"));
}

}  // namespace host
