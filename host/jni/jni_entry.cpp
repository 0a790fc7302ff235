// The JNI library's entry points: JNI_OnLoad, the game's real exported answer entry point
// with JNI types, and the natives the Java phone side calls (run the game, trace, log,
// the frame clock, the writable folder).
//
// The game defines the answer entry point under the same name with the desktop's types
// (shell/ndk_helper.cpp). For this library the game's and the host's archives are copied
// with that symbol renamed to voyage_desktop_CPPNativeCallHandler (host/CMakeLists.txt),
// and the real one here converts the Java string and calls it: game code is unchanged.
// This file therefore includes no header that declares the game's entry point.
#include <jansson.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/jni/java_bridge.h"
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "engine/platform/trace.h"
#include "host/desktop.h"
#include "host/jni/java_phone.h"

extern "C" void voyage_desktop_CPPNativeCallHandler(eng::NativeEnv* env, eng::NativeObject* caller,
                                                    eng::NativeString* json);

namespace {

// A trace field from one JSON value of the Java side's [[key, value], ...] list.
eng::TraceField fieldOf(const char* key, const json_t* v) {
    switch (json_typeof(v)) {
        case JSON_STRING:
            return {key, std::string(json_string_value(v), json_string_length(v))};
        case JSON_INTEGER:
            return {key, static_cast<long long>(json_integer_value(v))};
        case JSON_REAL:
            return {key, json_real_value(v)};
        case JSON_TRUE:
            return {key, true};
        case JSON_FALSE:
            return {key, false};
        default:
            return {key, nullptr};
    }
}

}  // namespace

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
    std::string text = eng::jni::toUtf8(env, fields);
    json_error_t error;
    json_t* list = json_loadb(text.data(), text.size(), 0, &error);
    std::vector<eng::TraceField> out;
    size_t i;
    json_t* pair;
    json_array_foreach(list, i, pair) {
        const json_t* key = json_array_get(pair, 0);
        if (json_is_string(key))
            out.push_back(fieldOf(json_string_value(key), json_array_get(pair, 1)));
    }
    if (!list) eng::log("jni: a trace line from Java that is not JSON: %s", text.c_str());
    json_decref(list);
    eng::trace(eng::jni::toUtf8(env, kind), std::span<const eng::TraceField>(out));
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
