// The Java phone side's port: each call is one static Java method through JNI.
#include "host/jni/java_phone.h"

#include <jni.h>

#include "engine/director/director.h"
#include "engine/platform/jni/java_bridge.h"
#include "engine/platform/log.h"

namespace host {
namespace {

JavaPhoneSide* g_current = nullptr;

// A static method with no argument: void ("()V") or boolean ("()Z").
bool callStatic(const char* name, const char* signature, bool returnsBoolean) {
    JNIEnv* env = eng::jni::threadEnv();
    if (!env) return false;
    jclass cls = env->FindClass(JavaPhoneSide::kClassName);
    if (!cls) {
        eng::jni::clearException(env, "FindClass");
        eng::log("jni: no class %s", JavaPhoneSide::kClassName);
        return false;
    }
    bool result = false;
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (!method) {
        eng::jni::clearException(env, "GetStaticMethodID");
        eng::log("jni: no static method %s %s", name, signature);
    } else if (returnsBoolean) {
        result = env->CallStaticBooleanMethod(cls, method) == JNI_TRUE;
        if (eng::jni::clearException(env, name)) result = false;
    } else {
        env->CallStaticVoidMethod(cls, method);
        eng::jni::clearException(env, name);
    }
    env->DeleteLocalRef(cls);
    return result;
}

void configureJava(const PhoneSideOptions& o) {
    JNIEnv* env = eng::jni::threadEnv();
    if (!env) return;
    jclass cls = env->FindClass(JavaPhoneSide::kClassName);
    if (!cls) {
        eng::jni::clearException(env, "FindClass");
        return;
    }
    if (jmethodID m = env->GetStaticMethodID(cls, "install", "(IZD)V")) {
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(o.bannerHeight),
                                  static_cast<jboolean>(o.noBanner), o.interstitialSeconds);
    }
    eng::jni::clearException(env, "install");
    env->DeleteLocalRef(cls);
}

}  // namespace

JavaPhoneSide::JavaPhoneSide(PhoneSideOptions options) : options_(options) {}

JavaPhoneSide::~JavaPhoneSide() {
    if (g_current == this) g_current = nullptr;
}

void JavaPhoneSide::install() {
    g_current = this;
    eng::jni::registerJavaMethod(kClassName, kMethodName, kSignature);
    configureJava(options_);
    // The director's hooks cannot be taken back, so the one hook goes through the
    // current port; on a phone the Java side posts its answers to the GL thread, which
    // runs them between frames: here, at the end of each.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        eng::director().addEndOfFrameHook([] {
            if (g_current) callStatic("endFrame", "()V", false);
        });
    }
}

void JavaPhoneSide::deliver(const std::string& text) {
    eng::jni::callStaticStringMethod(kClassName, "deliver", kSignature, text);
}

bool JavaPhoneSide::takesTouches() const {
    return callStatic("takesTouches", "()Z", true);
}

void JavaPhoneSide::draw(eng::Renderer& renderer) const {
    drawPhoneOverlay(renderer, callStatic("bannerVisible", "()Z", true), options_.bannerHeight,
                     callStatic("interstitialShowing", "()Z", true));
}

}  // namespace host
