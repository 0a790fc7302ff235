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

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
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
#include "host/trace_pairs.h"

extern "C" void voyage_desktop_CPPNativeCallHandler(eng::NativeEnv* env, eng::NativeObject* caller,
                                                    eng::NativeString* json);

namespace {

// At most one game runs at a time, on a frame thread of its own: the engine's state is the
// process's.
std::mutex g_gameMutex;
std::condition_variable g_gameEnded;
bool g_gameRunning = false;
constexpr auto kStopWait = std::chrono::seconds(10);

// Asks a running game to end at the end of its current frame and waits until its frame
// thread has finished, so nothing of the game runs while the library's statics go. Not
// the frame thread: it writes to standard error rather than the game's log.
void stopRunningGame(const char* why) {
    std::unique_lock<std::mutex> lock(g_gameMutex);
    if (!g_gameRunning) return;
    std::fprintf(stderr, "jni: %s while a game runs: ending the game first\n", why);
    host::JavaPhoneSide::requestEnd();
    if (!g_gameEnded.wait_for(lock, kStopWait, [] { return !g_gameRunning; })) {
        std::fprintf(stderr, "jni: the game did not end within %lld s (its frame loop is stuck)\n",
                     static_cast<long long>(kStopWait.count()));
    }
}

void throwJava(JNIEnv* env, const char* className, const std::string& message) {
    eng::jni::clearException(env, "an earlier call");
    if (jclass cls = env->FindClass(className)) {
        env->ThrowNew(cls, message.c_str());
        env->DeleteLocalRef(cls);
    }
}

}  // namespace

extern "C" {

// Here, on the thread that loads the library, FindClass searches the class loader of the
// class that loaded it (an app's own loader): every Java class and method the game calls
// is looked up now, for the frame thread, whose FindClass would search only the system's.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::jni::setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    host::JavaPhoneSide::bindJavaMethods(static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    stopRunningGame("the library is being unloaded");
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK)
        eng::jni::releaseBoundMethods(static_cast<JNIEnv*>(env));
    eng::jni::setJavaVM(nullptr);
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
// know (as a phone's GL thread), and waits for its end; returns the exit status. A second
// game while one runs is refused (IllegalStateException).
JNIEXPORT jint JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_runGame(
    JNIEnv* env, jclass /*cls*/, jobjectArray args) {
    {
        std::lock_guard<std::mutex> lock(g_gameMutex);
        if (g_gameRunning) {
            std::fprintf(stderr, "jni: runGame refused: a game is already running\n");
            throwJava(env, "java/lang/IllegalStateException",
                      "runGame: a game is already running in this process (one at a time)");
            return -1;
        }
        g_gameRunning = true;
    }
    host::JavaPhoneSide::clearEndRequest();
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
    if (const long dropped = eng::jni::droppedCalls(); dropped > 0)
        eng::log("jni: %ld calls to Java methods missing since load were dropped", dropped);
    {
        std::lock_guard<std::mutex> lock(g_gameMutex);
        g_gameRunning = false;
    }
    g_gameEnded.notify_all();
    return status;
}

// The JVM's shutdown (a shutdown hook of the Java side): a running game ends first.
JNIEXPORT void JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_stopGame(
    JNIEnv* /*env*/, jclass /*cls*/) {
    stopRunningGame("the Java VM is shutting down");
}

// One trace line from the Java side: `fields` is a JSON list of [key, value] pairs, in
// order. Frame-loop thread only, like every trace. Anything else is refused
// (IllegalArgumentException, and a log line) and traces nothing.
JNIEXPORT void JNICALL Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_nativeTrace(
    JNIEnv* env, jclass /*cls*/, jstring kind, jstring fields) {
    const std::string kindText = eng::jni::toUtf8(env, kind);
    const std::string text = eng::jni::toUtf8(env, fields);
    std::vector<eng::TraceField> out;
    std::string wrong = kindText.empty() ? "no kind" : host::readTracePairs(text, out);
    if (!wrong.empty()) {
        eng::log("jni: a trace line from Java refused: %s: %s", wrong.c_str(), text.c_str());
        throwJava(env, "java/lang/IllegalArgumentException", "nativeTrace: " + wrong);
        return;
    }
    eng::trace(kindText, std::span<const eng::TraceField>(out));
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
