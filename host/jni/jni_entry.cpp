// The JNI library's entry points: JNI_OnLoad, the game's real exported answer entry point
// with JNI types, and the natives the Java phone side calls (run the game, trace, log,
// the frame clock, the writable folder).
//
// The game defines the answer entry point under the same name with the desktop's types
// (shell/ndk_helper.cpp). For this library the game's and the host's archives are copied
// with that symbol renamed to voyage_desktop_CPPNativeCallHandler (host/CMakeLists.txt),
// and the real one here converts the Java string and calls it: game code is unchanged.
// This file therefore includes no header that declares the game's entry point.
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/jni/java_bridge.h"
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "host/desktop.h"
#include "host/jni/java_phone.h"
#include "host/trace_pairs.h"

extern "C" void voyage_desktop_CPPNativeCallHandler(eng::NativeEnv* env, eng::NativeObject* caller,
                                                    eng::NativeString* json);

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::jni::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL
Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env,
                                                                                  jclass /*cls*/,
                                                                                  jstring json) {
    eng::NativeEnv nativeEnv;
    eng::NativeObject caller;
    eng::NativeString text{eng::jni::toUtf8(env, json)};
    voyage_desktop_CPPNativeCallHandler(&nativeEnv, &caller, &text);
}

// Runs `voyage` with the arguments on a native thread of its own, which the JVM does not
// know (as a phone's GL thread), and waits for its end; returns the exit status.
JNIEXPORT jint JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_runGame(
    JNIEnv* env, jclass /*cls*/, jobjectArray args) {
    std::vector<std::string> words{"voyage"};
    const jsize n = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        words.push_back(eng::jni::toUtf8(env, s));
        env->DeleteLocalRef(s);
    }
    int status = 1;
    std::thread loop([&words, &status] {
        std::vector<const char*> argv;
        for (const auto& w : words) argv.push_back(w.c_str());
        status = host::voyageMain(static_cast<int>(argv.size()), argv.data(),
                                  [](const host::PhoneSideOptions& o) {
                                      return std::make_unique<host::JavaPhoneSide>(o);
                                  });
    });
    loop.join();
    return status;
}

// One trace line from the Java side: `fields` is a JSON list of [key, value] pairs, in
// order. Frame-loop thread only, like every trace.
JNIEXPORT void JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_nativeTrace(
    JNIEnv* env, jclass /*cls*/, jstring kind, jstring fields) {
    host::traceFromPairs(eng::jni::toUtf8(env, kind), eng::jni::toUtf8(env, fields));
}

JNIEXPORT void JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_nativeLog(
    JNIEnv* env, jclass /*cls*/, jstring text) {
    eng::logLine(eng::jni::toUtf8(env, text));
}

JNIEXPORT jlong JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_nativeFrame(
    JNIEnv* /*env*/, jclass /*cls*/) {
    return static_cast<jlong>(eng::director().frame());
}

JNIEXPORT jdouble JNICALL
Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_nativeFrameInterval(JNIEnv* /*env*/,
                                                                                 jclass /*cls*/) {
    return eng::director().frameInterval();
}

JNIEXPORT jstring JNICALL
Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_nativeWritableDirectory(
    JNIEnv* env, jclass /*cls*/) {
    return eng::jni::newString(env, eng::application().writableDirectory());
}

}  // extern "C"
